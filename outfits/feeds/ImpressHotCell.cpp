#include "outfits/feeds/ImpressHotCell.h"

#include "outfits/feeds/SuitLikeToggle.h"

#include "app/QOVAShareUtils.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVASuitData.h"
#include "ui/QOVAImageView.h"

#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/transition.h"

#include <algorithm>

namespace hotrow {

const ui::Color kCountGrey = ui::Color::rgb255(153, 153, 153);
constexpr double kButtonLeft = 230;

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour,
                                 ui::TextAlignment alignment = ui::TextAlignment::Left)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setTextAlignment(alignment);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

std::shared_ptr<ui::ImageView> icon(const ui::Rect& frame, const QString& name)
{
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(CommonUtils::imageFromFile(name));
    view->setUserInteractionEnabled(false);
    return view;
}

std::shared_ptr<ui::Button> columnButton(double top)
{
    auto button = std::make_shared<ui::Button>(ui::Rect{{kButtonLeft, top}, {40, 40}});
    button->setBackgroundImage(CommonUtils::imageFromFile(QStringLiteral("hotCellButton.png")), ui::ControlStates::Normal);
    return button;
}

} // namespace hotrow

ImpressHotCell::ImpressHotCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    contentBkgdView = std::make_shared<ui::ImageView>(ui::Rect{{11, 10}, {kCardWidth, 300}});
    contentBkgdView->setImage(CommonUtils::imageFromFile(QStringLiteral("hotCellBkgd@2x.png"))
                                  .resizable({10, 10, 10, 10}, ui::ResizingMode::Stretch));
    contentBkgdView->setUserInteractionEnabled(true);
    contentView()->addSubview(contentBkgdView);

    impressImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 10}, {kPictureWidth, kPictureWidth}});
    impressImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    impressImageView->setClipsToBounds(true);
    impressImageView->layer().setBorderWidth(0.5);
    impressImageView->layer().setBorderColor(ui::Color::rgb255(102, 102, 102, 0.5));
    impressImageView->setUserInteractionEnabled(true);
    // The buttons lie beside the picture, so the picture's tap never takes theirs.
    impressImageView->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { pictureTapped(); }));
    contentBkgdView->addSubview(impressImageView);

    goodButton = hotrow::columnButton(10);
    goodImageView = hotrow::icon({{11.5, 4}, {17, 15}}, QStringLiteral("pinkLove.png"));
    goodButton->addSubview(goodImageView);
    goodCountLabel = hotrow::label({{0, 20}, {40, 20}}, ui::Font::systemFont(12), hotrow::kCountGrey, ui::TextAlignment::Center);
    goodButton->addSubview(goodCountLabel);
    goodButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { goodPressed(); });
    contentBkgdView->addSubview(goodButton);

    commentButton = hotrow::columnButton(60);
    commentButton->addSubview(hotrow::icon({{12.5, 4}, {15, 15}}, QStringLiteral("newComment.png")));
    commentCountLabel = hotrow::label({{0, 20}, {40, 20}}, ui::Font::systemFont(12), hotrow::kCountGrey, ui::TextAlignment::Center);
    commentButton->addSubview(commentCountLabel);
    commentButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { commentPressed(); });
    contentBkgdView->addSubview(commentButton);

    shareButton = hotrow::columnButton(110);
    shareButton->addSubview(hotrow::icon({{12.5, 5}, {15, 13}}, QStringLiteral("hotCellShare.png")));
    auto shareLabel = hotrow::label({{0, 20}, {40, 20}}, ui::Font::boldSystemFont(10), hotrow::kCountGrey, ui::TextAlignment::Center);
    shareLabel->setText(QStringLiteral("分享"));
    shareButton->addSubview(shareLabel);
    shareButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { sharePressed(); });
    contentBkgdView->addSubview(shareButton);

    goodsView = std::make_shared<ui::ImageView>(ui::Rect{{kCardWidth - 59, 184}, {62, 26}});
    std::static_pointer_cast<ui::ImageView>(goodsView)->setImage(CommonUtils::imageFromFile(QStringLiteral("hotCellGoodsBkgd.png")));
    goodsView->addSubview(hotrow::icon({{6, 6}, {15, 14}}, QStringLiteral("hotShoppingCar.png")));
    goodsCountLabel = hotrow::label({{22, 3}, {38, 20}}, ui::Font::boldSystemFont(12), ui::Color::rgb255(248, 163, 170));
    goodsCountLabel->setAdjustsFontSizeToFitWidth(true);
    goodsView->addSubview(goodsCountLabel);
    contentBkgdView->addSubview(goodsView);

    userInfoView = std::make_shared<ui::View>(ui::Rect{{0, 220}, {kCardWidth, 60}});
    userInfoView->setBackgroundColor(ui::Color::clear());
    auto fade = hotrow::icon({{0, 0}, {kCardWidth, 60}}, QStringLiteral("hotCellGradualChange@2x.png"));
    userInfoView->addSubview(fade);
    auto dots = hotrow::icon({{10, 0}, {kCardWidth - 20, 1}}, QStringLiteral("antsLine.png"));
    userInfoView->addSubview(dots);
    avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 8}, {30, 30}});
    userInfoView->addSubview(avatarView);
    nickNameLabel = hotrow::label({{48, 8}, {140, 20}}, ui::Font::systemFont(12), ui::Color::rgb255(65, 65, 65));
    nickNameLabel->setLineBreakMode(ui::LineBreakMode::Clip);
    nickNameLabel->setUserInteractionEnabled(true);
    nickNameLabel->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { nameTapped(); }));
    userInfoView->addSubview(nickNameLabel);
    createdLabel = hotrow::label({{0, 12}, {80, 12}}, ui::Font::boldSystemFont(8), ui::Color::rgb255(136, 136, 136));
    userInfoView->addSubview(createdLabel);
    userInfoView->addSubview(hotrow::icon({{kCardWidth - 72, 13}, {12, 9}}, QStringLiteral("newReadCount.png")));
    readCountLabel = hotrow::label({{kCardWidth - 58, 11}, {50, 12}}, ui::Font::systemFont(8), hotrow::kCountGrey);
    readCountLabel->setAdjustsFontSizeToFitWidth(true);
    userInfoView->addSubview(readCountLabel);
    contentLabel = hotrow::label({{10, 40}, {275, 16}}, ui::Font::systemFont(12), ui::Color::rgb255(102, 102, 102));
    contentLabel->setNumberOfLines(1);
    userInfoView->addSubview(contentLabel);
    contentBkgdView->addSubview(userInfoView);
}

ImpressHotCell::~ImpressHotCell() = default;

void ImpressHotCell::setDelegate(std::weak_ptr<ImpressHotCellDelegate> delegate,
                                 std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate)
{
    delegate_ = std::move(delegate);
    avatarDelegate_ = avatarDelegate;
    avatarView->delegate = std::move(avatarDelegate);
}

double ImpressHotCell::pictureHeightFor(const QOVASuitData& suit)
{
    if (suit.picWidth() == 1)
        return 700.0 / 3;
    return kPictureWidth * double(suit.picHeight()) / double(suit.picWidth());
}

double ImpressHotCell::heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit)
        return 0;
    const double ratio = double(suit->picHeight()) / double(suit->picWidth());
    const double least = suit->goodsCount > 0 ? 1.0 : 0.8;
    return kPictureWidth * std::max(ratio, least) + (suit->content.isEmpty() ? 100 : 120);
}

void ImpressHotCell::setSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    suitData_ = suit;
    if (!suit)
        return;
    const double p = pictureHeightFor(*suit);
    const bool hasGoods = suit->goodsCount > 0;
    impressImageView->setFrame({{10, 10}, {kPictureWidth, p}});
    impressImageView->setBackgroundColor(ui::Color::rgb255(238, 240, 241));
    std::weak_ptr<QOVAImageView> picture = impressImageView;
    impressImageView->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(suit->picUrl), [picture](const QOVAImageView::Result&) {
        auto view = picture.lock();
        if (!view)
            return;
        ui::transitionWithView(*view, ui::Transition{}, [view] { view->setBackgroundColor(ui::Color::clear()); });
    });

    goodsView->setHidden(!hasGoods);
    goodsView->setTop(std::max(p, 200.0) - 16);
    goodsCountLabel->setText(QStringLiteral("%1 件").arg(suit->goodsCount));

    userInfoView->setTop(std::max(p, hasGoods ? 200.0 : 160.0) + 20);
    avatarView->uid = suit->userId;
    avatarView->userType = suit->userType;
    if (suit->avatar.isEmpty())
        avatarView->setImage(CommonUtils::imageFromFile(QStringLiteral("Default_headPic.png")));
    else
        avatarView->setThumnailImageWithUrl(suit->avatar);
    nickNameLabel->setText(suit->username);
    const ui::Size name = nickNameLabel->sizeThatFits({140, 20});
    nickNameLabel->setWidth(std::min(140.0, name.width));
    createdLabel->setText(CommonUtils::dateStringFromDateInterval(suit->publishTime));
    createdLabel->setLeft(nickNameLabel->right() + 5);
    readCountLabel->setText(QStringLiteral("%1人看过").arg(suit->readCount));
    contentLabel->setText(suit->content);
    contentLabel->setHidden(suit->content.isEmpty());

    contentBkgdView->setHeight(userInfoView->top() + (suit->content.isEmpty() ? 40 : 60));
    commentCountLabel->setText(QString::number(suit->commentCount));
    goodButton->setEnabled(!suitlike::isRunning(*suit));
    showLikeState();
}

void ImpressHotCell::showLikeState()
{
    if (!suitData_)
        return;
    goodImageView->setImage(CommonUtils::imageFromFile(suitData_->isCollected ? QStringLiteral("suitLike.png")
                                                                                 : QStringLiteral("pinkLove.png")));
    goodCountLabel->setText(QString::number(suitData_->collectCount));
}

void ImpressHotCell::goodPressed()
{
    auto suit = suitData_;
    auto self = std::static_pointer_cast<ImpressHotCell>(shared_from_this());
    suitlike::toggle(
        suit,
        [&](bool liked) {
            goodButton->setEnabled(false);
            showLikeState();
            CommonUtils::imageViewZoom(goodImageView, self, 5);
            if (auto d = delegate(); d && d->implements(ImpressHotCellDelegate::Op::UpdateCollect))
                d->updateCollectSuitWithSuitId(suit->suitId, suit->userId, liked);
        },
        [self, suit](const std::optional<net::Error>& error) {
            // A row that shows another outfit by now is left as it is.
            const bool showing = self->suitData_ == suit;
            if (showing)
                self->goodButton->setEnabled(true);
            if (!error)
                return;
            if (showing)
                self->showLikeState();
            CommonUtils::popTipWithMessage(error->message);
            if (auto d = self->delegate(); d && d->implements(ImpressHotCellDelegate::Op::UpdateCollect))
                d->updateCollectSuitWithSuitId(suit->suitId, suit->userId, suit->isCollected);
        });
}

void ImpressHotCell::commentPressed()
{
    if (!suitData_)
        return;
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    if (auto d = delegate(); d && d->implements(ImpressHotCellDelegate::Op::DoComment))
        d->doCommentWithFeedId(suitData_->suitId, suitData_->userId);
}

void ImpressHotCell::sharePressed()
{
    if (!suitData_)
        return;
    QOVAShareUtils::showShareSuitWithUserId(suitData_->userId, suitData_->suitId, suitData_->shareLink, suitData_->username,
                                            suitData_->content, suitData_->picUrl);
}

void ImpressHotCell::pictureTapped()
{
    if (!suitData_)
        return;
    if (auto d = delegate(); d && d->implements(ImpressHotCellDelegate::Op::EnterDetail))
        d->enterDetailWithFeedId(suitData_->suitId, suitData_->userId);
}

void ImpressHotCell::nameTapped()
{
    auto d = avatarDelegate_.lock();
    if (d && d->implements(QOVARoundAvatarViewDelegate::Op::DidTouchUpInside))
        d->didTouchUpInsideAtRoundAvatarView(*avatarView);
}

// Style button --------------------------------------------------------------------

const QStringList& FollowStyleButton::styleArray()
{
    static const QStringList styles{QStringLiteral("时尚红人"), QStringLiteral("日韩"), QStringLiteral("欧美"),
                                    QStringLiteral("甜美"),     QStringLiteral("复古"), QStringLiteral("轻熟")};
    return styles;
}

ui::Color FollowStyleButton::colorWith(int number)
{
    switch (number) {
    case 0: return ui::Color::rgb255(255, 121, 168);
    case 1: return ui::Color::rgb255(151, 217, 7);
    case 2: return ui::Color::rgb255(39, 215, 253);
    case 3: return ui::Color::rgb255(252, 108, 105);
    case 4: return ui::Color::rgb255(254, 193, 96);
    case 5: return ui::Color::rgb255(182, 136, 251);
    default: return ui::Color::rgb255(0, 0, 0);
    }
}

FollowStyleButton::FollowStyleButton(const ui::Rect& frame)
    : ui::Button(frame)
{
    setBackgroundColor(ui::Color::white());
    layer().setCornerRadius(4);
    setClipsToBounds(true);
    maskTitleView = std::make_shared<ui::View>(ui::Rect{{0, frame.height() - 27}, {frame.width(), 27}});
    maskTitleView->setUserInteractionEnabled(false);
    addSubview(maskTitleView);
    labelView = hotrow::label({{0, 0}, {frame.width(), 27}}, ui::Font::boldSystemFont(14), ui::Color::white(),
                              ui::TextAlignment::Center);
    maskTitleView->addSubview(labelView);
}

FollowStyleButton::~FollowStyleButton() = default;

void FollowStyleButton::setPropertyWithNumber(int number)
{
    setBackgroundImage(ui::Image::named(QStringLiteral("stytle_%1.jpg").arg(number)), ui::ControlStates::Normal);
    labelView->setText(number >= 0 && number < styleArray().size() ? styleArray().at(number) : QString());
    maskTitleView->setBackgroundColor(colorWith(number));
}

void FollowStyleButton::setFrame(const ui::Rect& frame)
{
    ui::Button::setFrame(frame);
    if (!maskTitleView)
        return;
    maskTitleView->setFrame({{0, frame.height() - 27}, {frame.width(), 27}});
    labelView->setFrame({{0, 0}, {frame.width(), 27}});
}
