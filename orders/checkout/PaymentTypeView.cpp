/*
 * Builds the payment kind chooser. buttonWithPaymentInfo makes one row per kind, holding a name
 * label, a picture loaded from the web and a hidden pink selection frame, and setFrame lays those
 * three out once the row's size is known. PaymentTypeView::create stacks the rows 55 points apart,
 * tags each row with its kind and picks the starting kind. A tap goes through selectPaymentType:
 * it ignores taps while locked or on the current kind, otherwise it switches the frames with a
 * short animation and tells the delegate. Rows are found again by their tag, so the kind value is
 * also each button's identity.
 */
#include "orders/checkout/PaymentTypeView.h"

#include "orders/OrderStyle.h"
#include "core/QOVAOrderData.h"
#include "platform/base/user_defaults.h"
#include "platform/views/animation.h"
#include "platform/views/image_view.h"
#include "platform/views/layer.h"
#include "ui/QOVAImageView.h"

#include <algorithm>

namespace {

using namespace orderstyle;


} // namespace

// PaymentTypeButton -----------------------------------------------------------------

QString PaymentTypeButton::nameOfKind(int kind)
{
    // Any kind other than 1, 2, 4, 8 and 64 gets an empty name, so its row shows no text unless a
    // picture arrives.
    switch (kind) {
    case 1: return QStringLiteral("网页支付");
    case 2: return QStringLiteral("银行卡支付");
    case 4: return QStringLiteral("微信支付");
    case 8: return QStringLiteral("支付宝支付");
    case 64: return QStringLiteral("找人代付");
    default: return QString();
    }
}

std::shared_ptr<PaymentTypeButton> PaymentTypeButton::buttonWithPaymentInfo(const std::shared_ptr<PaymentInfo>& info)
{
    auto button = std::make_shared<PaymentTypeButton>();
    button->setBackgroundColor(ui::Color::white(247.0 / 255));
    button->layer().setShadowColor(ui::Color::white(200.0 / 255));
    button->layer().setShadowOffset({0, 0.5});
    button->layer().setShadowRadius(0.2);
    button->layer().setShadowOpacity(0.75);
    button->nameLabel = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {280, 45}});
    button->nameLabel->setFont(ui::Font::systemFont(15));
    button->nameLabel->setTextColor(ui::Color::white(0.2));
    button->nameLabel->setTextAlignment(ui::TextAlignment::Left);
    button->nameLabel->setBackgroundColor(ui::Color::clear());
    button->nameLabel->setUserInteractionEnabled(false);
    // A null info leaves the label empty, and below it leaves the button untagged with no picture
    // requested.
    if (info)
        button->nameLabel->setText(nameOfKind(info->paymentType));
    button->addSubview(button->nameLabel);
    button->picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {280, 45}});
    button->picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Nothing of the picture view shows before its picture: the name stays
    // readable while it loads or when it never comes.
    button->picture->setBackgroundColor(ui::Color::clear());
    button->picture->setTag(QOVAImageView::kNoProgressTag);
    button->picture->setUserInteractionEnabled(false);
    if (info) {
        // The tag is the kind; kinds() and buttonForKind read it back, and buttonForKind returns
        // the first row with a given tag.
        button->setTag(info->paymentType);
        // The kind's picture carries its name: once it is there the name
        // under it goes, so no edge of it shows beside a narrower picture.
        std::weak_ptr<ui::Label> name = button->nameLabel;
        // The callback holds the label weakly, so a load that finishes after the row is gone
        // changes nothing; a load with no image leaves the name shown.
        button->picture->setWebImageWithURL(info->image, [name](const QOVAImageView::Result& result) {
            if (auto label = name.lock())
                label->setHidden(!result.image.isNull());
        });
    }
    button->addSubview(button->picture);
    // The frame gets no size here; setFrame sizes it to the button's bounds, so it fits the row
    // only after setFrame has been called.
    button->selectView = std::make_shared<ui::View>();
    button->selectView->setUserInteractionEnabled(false);
    button->selectView->layer().setBorderWidth(1.5);
    button->selectView->layer().setBorderColor(kPink);
    auto corner = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {21, 21}});
    corner->setBackgroundColor(kPink);
    corner->setImage(ui::Image::named(QStringLiteral("whiteTick.png")));
    button->selectView->addSubview(corner);
    // setCurrentSelected switches its alpha between 0 and 1, and setCurrentPaymentType makes that
    // change inside an animation block.
    button->selectView->setAlpha(0);
    button->addSubview(button->selectView);
    return button;
}

void PaymentTypeButton::setFrame(const ui::Rect& frame)
{
    ui::Button::setFrame(frame);
    // All three parts are laid out again on every frame change. For a row 288 wide, the name
    // starts at x 30 and is 243 wide; a row under 45 wide gives the name no width.
    if (selectView)
        selectView->setFrame(bounds());
    // The picture is centred in the button's own coordinates, taken from the frame's size, and
    // keeps its 280 by 45 size.
    if (picture)
        picture->setCenter({frame.size.width / 2, frame.size.height / 2});
    // The name starts after the tick corner; it shows only while the row
    // has no picture (still loading, or none came).
    if (nameLabel)
        nameLabel->setFrame({{30, 0}, {std::max(0.0, frame.size.width - 45), frame.size.height}});
}

void PaymentTypeButton::setCurrentSelected(bool selected)
{
    currentSelected_ = selected;
    if (selectView)
        selectView->setAlpha(selected ? 1 : 0);
}

// PaymentTypeView -------------------------------------------------------------------

std::shared_ptr<PaymentTypeView> PaymentTypeView::create(const QList<std::shared_ptr<PaymentInfo>>& infos, double width,
                                                         double top)
{
    // Built with new because the constructor is private, and make_shared cannot reach a private
    // constructor.
    auto view = std::shared_ptr<PaymentTypeView>(new PaymentTypeView);
    view->setBackgroundColor(ui::Color::clear());
    // A stored value of 0 counts as no kind ever stored.
    const qint64 stored = base::UserDefaults::standard().integerForKey(QStringLiteral("lastPaymentType"));
    int i = 0;
    for (const auto& info : infos) {
        // Null infos are skipped without taking a slot, so i counts only real rows and the stack
        // has no gaps.
        if (!info)
            continue;
        auto button = PaymentTypeButton::buttonWithPaymentInfo(info);
        // Row i sits at y = 10 + 55i, is 45 high and is inset 6 on each side; with width 300 the
        // third row is at y 120 and is 288 wide.
        button->setFrame({{6, 10 + 55.0 * i}, {width - 12, 45}});
        std::weak_ptr<PaymentTypeView> weak = view;
        const int kind = info->paymentType;
        // Holds the chooser weakly, because the chooser owns the button (in buttons_) that owns
        // this action.
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, kind](ui::Control&) {
            if (auto v = weak.lock())
                v->selectPaymentType(kind);
        });
        // The stored kind wins; the service's default counts only when none
        // was ever stored.
        if ((stored == 0 && info->isDefault) || (stored != 0 && stored == info->paymentType)) {
            // If a kind is stored but no offered kind matches it, no row starts selected and the
            // current kind stays 0, even when one kind is marked default.
            view->currentPaymentType_ = info->paymentType;
            button->setCurrentSelected(true);
        }
        view->addSubview(button);
        view->buttons_ << button;
        ++i;
    }
    // The height follows the rows at 10 + 55 per row, so three rows give 175; the fixed x of 10
    // and the given top can be changed later by the caller.
    view->setFrame({{10, top}, {width, 10 + 55.0 * i}});
    return view;
}

// Lists the kinds in row order, read from the tags.
QList<int> PaymentTypeView::kinds() const
{
    QList<int> all;
    for (const auto& b : buttons_)
        all << b->tag();
    return all;
}

std::shared_ptr<PaymentTypeButton> PaymentTypeView::buttonForKind(int kind) const
{
    for (const auto& b : buttons_)
        if (b->tag() == kind)
            return b;
    return nullptr;
}

void PaymentTypeView::selectPaymentType(int kind)
{
    // Taps while locked, or on the kind already current, change nothing and do not reach the
    // delegate.
    if (locked || kind == currentPaymentType_)
        return;
    setCurrentPaymentType(kind);
    // Only the tap path notifies the delegate; a direct call to setCurrentPaymentType tells no
    // one.
    if (auto d = delegate.lock())
        d->paymentTypeDidChanged();
}

void PaymentTypeView::setCurrentPaymentType(int kind)
{
    if (kind == currentPaymentType_)
        return;
    // Both rows are looked up before the kind changes. Either one may be null, for example the old
    // kind 0, and the animation skips a missing row.
    auto oldButton = buttonForKind(currentPaymentType_);
    auto newButton = buttonForKind(kind);
    currentPaymentType_ = kind;
    // Interaction stays off for the 0.3-second switch, so a second tap cannot start an overlapping
    // one; the completion turns it back on only if the view still exists.
    setUserInteractionEnabled(false);
    std::weak_ptr<ui::View> weak = shared_from_this();
    ui::animate(0.3, [oldButton, newButton] {
        if (oldButton)
            oldButton->setCurrentSelected(false);
        if (newButton)
            newButton->setCurrentSelected(true);
    }, [weak](bool) {
        if (auto v = weak.lock())
            v->setUserInteractionEnabled(true);
    });
}
