/*
 * Builds the first-review row and its parts: a rating strip of three vote buttons, a text box, and
 * up to kMaxPictures picture slots with an add button. The chosen vote, the text and the pictures
 * are written straight onto the goods line, so the line, not the cell, holds the review while rows
 * are reused. Adding a picture runs an action sheet, then an image picker presented from the
 * screen found on the responder chain; each step holds the cell weakly and checks that it still
 * shows the same line. Picture slots are redrawn from the line's data after every removal.
 */
#include "orders/review/CommentGoodsCell.h"

#include "orders/OrderStyle.h"
#include "orders/checkout/PaymentCell.h"
#include "orders/review/ReviewStyle.h"

#include "core/CommonUtils.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/alert_view.h"
#include "platform/views/animation.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/view_controller.h"
#include "platform/views/window.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/ScreenDirectory.h"

namespace {

using namespace orderstyle;
using namespace reviewstyle;

// One entry per vote value: the title and the plain and selected icon names.
struct VoteLook {
    int vote;
    const char* title;
    const char* icon;
    const char* selectedIcon;
};

// 1, 2 and 4 are the only votes with a look, matching the three buttons in buttonOf.
const VoteLook kVotes[] = {
    {1, "好评", "positiveBtn.png", "positiveBtn_select.png"},
    {2, "中评", "moderateBtn.png", "moderateBtn_select.png"},
    {4, "差评", "negativeBtn.png", "negativeBtn_select.png"},
};

const VoteLook* lookOf(int vote)
{
    for (const auto& look : kVotes)
        if (look.vote == vote)
            return &look;
    // Any other vote, 0 included, has no look.
    return nullptr;
}

// The screen that shows a view, found through the responder chain.
std::shared_ptr<ui::ViewController> controllerOf(const ui::View& view)
{
    // Climbs from the view's next responder and returns the first view controller, or null when
    // none is on the chain.
    for (auto r = view.nextResponder(); r; r = r->nextResponder())
        if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(r))
            return controller;
    return nullptr;
}

// Passes the pressed sheet title on to the cell. The cell is held weakly, so a sheet answered
// after the cell is gone does nothing.
class SheetAnswer : public ui::ActionSheetDelegate {
public:
    explicit SheetAnswer(std::weak_ptr<CommentGoodsCell> cell) : cell_(std::move(cell)) {}
    bool implements(Op op) const override { return op == Op::ClickedButtonAtIndex; }
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override
    {
        if (auto cell = cell_.lock())
            cell->sourceChosen(sheet.buttonTitleAtIndex(index));
    }

private:
    std::weak_ptr<CommentGoodsCell> cell_;
};

} // namespace

// CommentGoodsButton -------------------------------------------------------------------

CommentGoodsButton::CommentGoodsButton(int type, ui::Point origin) : ui::Button(ui::Rect{origin, {80, 30}})
{
    layer().setBorderWidth(1);
    layer().setBorderColor(kCyan);
    // Within the 80×30 button, the icon spans x 10 to 35 and the title x 30 to 70.
    btnLabel = label({{30, 0}, {40, 30}}, 13, kCyan);
    btnLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(btnLabel);
    btnImageView = std::make_shared<ui::ImageView>(ui::Rect{{10, 0}, {25, 30}});
    btnImageView->setContentMode(ui::ContentMode::Center);
    addSubview(btnImageView);
    changeVoteType(type);
    // Every button starts unselected, with white background and cyan text.
    setBtnWithSelect(false);
}

void CommentGoodsButton::changeVoteType(int type)
{
    const VoteLook* look = lookOf(type);
    // An unknown vote leaves the button as it was, voteType included.
    if (!look)
        return;
    voteType = type;
    setTag(type);
    btnLabel->setText(QString::fromUtf8(look->title));
    btnImageView->setImage(ui::Image::named(QString::fromLatin1(look->icon)));
}

void CommentGoodsButton::setBtnWithSelect(bool selected)
{
    setSelected(selected);
    setBackgroundColor(selected ? kCyan : ui::Color::white());
    btnLabel->setTextColor(selected ? ui::Color::white() : kCyan);
    // The icon follows the selection state, using the look of the current voteType.
    if (const VoteLook* look = lookOf(voteType))
        btnImageView->setImage(ui::Image::named(QString::fromLatin1(selected ? look->selectedIcon : look->icon)));
}

// GoodsRateView ------------------------------------------------------------------------

GoodsRateView::GoodsRateView(double width) : ui::View(ui::Rect{{0, 0}, {width, 30}})
{
    positiveBtn = std::make_shared<CommentGoodsButton>(1, ui::Point{10, 0});
    // With 80-wide buttons and 20 gaps, the buttons sit at x 10, 110 and 210.
    moderateBtn = std::make_shared<CommentGoodsButton>(2, ui::Point{positiveBtn->right() + 20, 0});
    negativeBtn = std::make_shared<CommentGoodsButton>(4, ui::Point{moderateBtn->right() + 20, 0});
    for (const auto& b : {positiveBtn, moderateBtn, negativeBtn}) {
        CommentGoodsButton* raw = b.get();
        // The tapped button is passed in, so changeRate reads its voteType.
        b->addAction(ui::ControlEvent::TouchUpInside, [this, raw](ui::Control&) { changeRate(*raw); });
        addSubview(b);
    }
}

std::shared_ptr<CommentGoodsButton> GoodsRateView::buttonOf(int vote) const
{
    // Vote 0 and unknown votes give null, so nothing is selected or cleared for them.
    return vote == 1 ? positiveBtn : vote == 2 ? moderateBtn : vote == 4 ? negativeBtn : nullptr;
}

void GoodsRateView::setOrderGoodsData(const std::shared_ptr<OrderGoodsData>& goods)
{
    orderGoodsData = goods;
    // Another line may reuse the strip: show this line's vote.
    for (const auto& b : {positiveBtn, moderateBtn, negativeBtn})
        b->setBtnWithSelect(false);
    // The reset to 0 makes setCurrentVoteType act even when the new line's vote equals the last
    // one shown. Without it, a line with vote 2 after another line with vote 2 would show no
    // button selected.
    currentVoteType = 0;
    if (goods)
        setCurrentVoteType(goods->orderGoodsVote);
}

void GoodsRateView::setCurrentVoteType(int vote)
{
    // Choosing the vote already shown does nothing and tells no one.
    if (vote == currentVoteType)
        return;
    if (auto old = buttonOf(currentVoteType))
        old->setBtnWithSelect(false);
    if (auto now = buttonOf(vote))
        now->setBtnWithSelect(true);
    currentVoteType = vote;
    // The vote is written onto the line, so it is kept when the row is reused.
    if (orderGoodsData)
        orderGoodsData->orderGoodsVote = vote;
}

void GoodsRateView::changeRate(CommentGoodsButton& button)
{
    setCurrentVoteType(button.voteType);
    // The delegate hears the vote only after the line has it; in the cell this swaps the
    // placeholder.
    if (auto d = ui::answering(delegate, GoodsRateChangeDelegate::Op::DidChangeVoteType))
        d->didChangeVoteType(button.voteType);
}

// UploadImageView ----------------------------------------------------------------------

UploadImageView::UploadImageView(ui::Point origin) : ui::View(ui::Rect{origin, {kSize, kSize}})
{
    imageView = std::make_shared<QOVAImageView>(ui::Rect{{5, 5}, {37.5, 37.5}});
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    imageView->layer().setBorderWidth(hairline());
    imageView->layer().setBorderColor(kHairlineGrey);
    addSubview(imageView);
    // The close button hangs past the top right corner of the slot.
    button = std::make_shared<ui::Button>(ui::Rect{{kSize - 20, -8}, {30, 30}});
    button->setImage(ui::Image::named(QStringLiteral("eventClose@2x.png")), ui::ControlStates::Normal);
    addSubview(button);
}

// CommentGoodsCell ---------------------------------------------------------------------

std::shared_ptr<CommentGoodsCell> CommentGoodsCell::create()
{
    auto cell = std::make_shared<CommentGoodsCell>();
    // Both delegates need a shared_ptr to the cell, which exists only after make_shared, so they
    // are set here and not in the constructor.
    cell->goodsRateView->delegate = std::static_pointer_cast<GoodsRateChangeDelegate>(cell);
    cell->commentTextView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(cell));
    return cell;
}

CommentGoodsCell::CommentGoodsCell() : ReviewTextRow(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    const double cardWidth = device::info().screenWidth - 20;
    containView = addCard(cardWidth);

    auto band = label({{0, 0}, {cardWidth, 45}}, 15, ui::Color::white(51.0 / 255));
    band->setBackgroundColor(kBandGrey);
    band->setText(QStringLiteral("   评价宝贝"));
    containView->addSubview(band);

    goodsView = std::make_shared<PaymentGoodsView>(0, cardWidth);
    goodsView->setTop(band->bottom());
    containView->addSubview(goodsView);
    auto line = std::make_shared<ui::View>(ui::Rect{{0, goodsView->bottom()}, {cardWidth, hairline()}});
    line->setBackgroundColor(kHairlineGrey);
    containView->addSubview(line);

    goodsRateView = std::make_shared<GoodsRateView>(cardWidth);
    goodsRateView->setTop(line->bottom() + 10);
    containView->addSubview(goodsRateView);

    commentTextView = addTextBox(*containView, {{10, goodsRateView->bottom() + 10}, {cardWidth - 20, 67}}, kPositivePlaceholder);

    addPicButton = std::make_shared<ui::Button>(ui::Rect{{10, commentView->bottom() + 15}, {80, 30}});
    addPicButton->layer().setBorderWidth(1);
    addPicButton->layer().setBorderColor(kCyan);
    auto camera = std::make_shared<ui::ImageView>(ui::Rect{{6, 5}, {17, 17}});
    camera->setImage(ui::Image::named(QStringLiteral("camera_cyan@2x.png")));
    addPicButton->addSubview(camera);
    auto caption = label({{26, 0}, {50, 30}}, 12, kCyan);
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setText(QStringLiteral("上传图片"));
    addPicButton->addSubview(caption);
    addPicButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { addPicPressed(); });
    containView->addSubview(addPicButton);

    for (int i = 0; i < kMaxPictures; ++i) {
        // Slots start at x 105, to the right of the add button (10 + 80 wide), and 8 above its
        // top, one kSize apart.
        auto slot = std::make_shared<UploadImageView>(ui::Point{105 + UploadImageView::kSize * i, addPicButton->top() - 8});
        slot->button->setTag(i);
        ui::Button* button = slot->button.get();
        // The tag is the slot index. Because reloadUploadedViews puts picture i in slot i, the tag
        // always names the picture that slot shows.
        slot->button->addAction(ui::ControlEvent::TouchUpInside, [this, button](ui::Control&) { deletePicture(button->tag()); });
        slot->setHidden(true);
        containView->addSubview(slot);
        uploadViews.push_back(slot);
    }
}

void CommentGoodsCell::layoutCellWithOrderGoodsData(const std::shared_ptr<OrderGoodsData>& goods, int state)
{
    orderGoodsData = goods;
    orderState = state;
    goodsView->layoutViewWithGoodsData(goods, state);
    goodsRateView->setOrderGoodsData(goods);
    commentTextView->setText(goods ? goods->comment : QString());
    // Vote, text and pictures can be changed only when the state is 8; any other state shows the
    // row read-only.
    const bool editable = state == 8;
    goodsRateView->setUserInteractionEnabled(editable);
    commentTextView->setUserInteractionEnabled(editable);
    addPicButton->setUserInteractionEnabled(editable);
    // The placeholder follows the stored vote: 1 gets the positive text, and anything else, 0
    // included, gets the other.
    didChangeVoteType(goods ? goods->orderGoodsVote : 0);
    reloadUploadedViews();
}

void CommentGoodsCell::didChangeVoteType(int voteType)
{
    commentTextView->setPlaceholder(voteType == 1 ? kPositivePlaceholder : kOtherPlaceholder);
}

void CommentGoodsCell::textViewDidChange(ui::TextView& view)
{
    // The text goes onto the line so that layout can put it back after reuse.
    if (orderGoodsData)
        orderGoodsData->comment = view.text();
}

// Pictures -----------------------------------------------------------------------------

void CommentGoodsCell::reloadUploadedViews()
{
    // With no line, the empty list hides every slot.
    const auto& pictures = orderGoodsData ? orderGoodsData->postImagesDataArray : QList<ui::Image>{};
    for (int i = 0; i < kMaxPictures; ++i) {
        auto& slot = uploadViews[size_t(i)];
        // Running fades and slides are removed, and each slot gets its home position back before
        // being shown or hidden.
        slot->layer().removeAllAnimations();
        slot->setLeft(105 + UploadImageView::kSize * i);
        if (i < pictures.size()) {
            slot->imageView->setImage(pictures.at(i));
            slot->setAlpha(1);
            slot->setHidden(false);
        } else {
            slot->setHidden(true);
        }
    }
}

void CommentGoodsCell::addPicPressed()
{
    if (!orderGoodsData)
        return;
    // At kMaxPictures the sheet is not shown; only the tip appears.
    if (orderGoodsData->postImagesDataArray.size() >= kMaxPictures) {
        CommonUtils::popTipWithMessage(QStringLiteral("最多上传4张图片哦"));
        return;
    }
    const bool camera = device::info().hasCamera;
    auto answer = std::make_shared<SheetAnswer>(std::static_pointer_cast<CommentGoodsCell>(shared_from_this()));
    auto sheet = std::make_shared<ui::ActionSheet>(QStringLiteral("请选择图片来源"), answer);
    if (camera)
        sheet->addButtonWithTitle(QStringLiteral("拍照"));
    sheet->addButtonWithTitle(QStringLiteral("从相册中选择"));
    sheet->addButtonWithTitle(QStringLiteral("取消"));
    // With a camera, button 2 is "取消" and is marked destructive. Without one there is no
    // destructive button.
    sheet->setDestructiveButtonIndex(camera ? 2 : -1);
    // The cell keeps the answer object, so it lasts as long as this cell does.
    sheetAnswer = answer;
    // The sheet is shown over the window, or over the cell when it has none.
    std::shared_ptr<ui::View> root = window();
    if (!root)
        root = std::static_pointer_cast<ui::View>(shared_from_this());
    sheet->showInView(*root);
}

void CommentGoodsCell::sourceChosen(const QString& title)
{
    // An empty title or "取消" does nothing.
    if (title.isEmpty() || title == QStringLiteral("取消"))
        return;
    auto host = controllerOf(*this);
    // Without a view controller on the responder chain, there is nothing to present the picker
    // from.
    if (!host)
        return;
    std::weak_ptr<CommentGoodsCell> weak = std::static_pointer_cast<CommentGoodsCell>(shared_from_this());
    std::weak_ptr<OrderGoodsData> line = orderGoodsData;
    // "拍照" asks the picker for source 1; any other title asks for source 0.
    const int source = title == QStringLiteral("拍照") ? 1 : 0;
    auto screen = screens::directory().uiKit.imagePicker(
        source,
        [weak, line](const ui::Image& picture) {
            auto cell = weak.lock();
            auto goods = line.lock();
            // The picture is dropped if the cell or the line is gone, if the cell now shows
            // another line, or if the line is already full.
            if (!cell || !goods || cell->orderGoodsData != goods || goods->postImagesDataArray.size() >= kMaxPictures)
                return;
            auto shown = cell->picker.lock();
            // With no picker held, the picture is added at once. Otherwise it is added after the
            // picker has closed.
            if (!shown) {
                cell->pictureTaken(picture);
                return;
            }
            shown->dismissViewControllerAnimated(true, [weak, picture] {
                if (auto c = weak.lock())
                    c->pictureTaken(picture);
            });
        },
        [weak] {
            // Cancelling only closes the picker and adds nothing.
            if (auto cell = weak.lock())
                if (auto shown = cell->picker.lock())
                    shown->dismissViewControllerAnimated(true);
        });
    // When the directory gives no picker, nothing is presented and picker keeps its old value.
    if (!screen)
        return;
    picker = screen;
    host->presentViewController(screen, true);
}

void CommentGoodsCell::pictureTaken(const ui::Image& picture)
{
    if (!orderGoodsData || picture.isNull() || orderGoodsData->postImagesDataArray.size() >= kMaxPictures)
        return;
    orderGoodsData->postImagesDataArray.append(picture);
    // The new picture goes in the next free slot. Example: with two pictures held, the third goes
    // to slot 2 at x 105 + 2·kSize.
    const int i = int(orderGoodsData->postImagesDataArray.size()) - 1;
    auto slot = uploadViews[size_t(i)];
    slot->imageView->setImage(picture);
    slot->setLeft(105 + UploadImageView::kSize * i);
    slot->setAlpha(0);
    slot->setHidden(false);
    // The slot starts transparent and fades in over 0.2 seconds.
    ui::animate(0.2, [slot] { slot->setAlpha(1); });
}

void CommentGoodsCell::deletePicture(int index)
{
    // An index outside the line's pictures is ignored.
    if (!orderGoodsData || index < 0 || index >= orderGoodsData->postImagesDataArray.size())
        return;
    // The data is removed before animating, so every redraw reads the shortened list.
    orderGoodsData->removePostImageAt(index);
    std::weak_ptr<CommentGoodsCell> weak = std::static_pointer_cast<CommentGoodsCell>(shared_from_this());
    auto redraw = [weak](bool) {
        if (auto cell = weak.lock())
            cell->reloadUploadedViews();
    };
    auto gone = uploadViews[size_t(index)];
    ui::animate(0.2, [gone] { gone->setAlpha(0); }, redraw);
    // Example: deleting picture 1 of 3 fades slot 1 and slides slots 2 and 3 one kSize left. Each
    // finish calls reloadUploadedViews, which leaves pictures 0 and 1 in slots 0 and 1 and hides
    // the rest.
    for (int i = index + 1; i < kMaxPictures; ++i) {
        auto slot = uploadViews[size_t(i)];
        ui::animate(0.2, [slot] { slot->setLeft(slot->left() - UploadImageView::kSize); }, redraw);
    }
}
