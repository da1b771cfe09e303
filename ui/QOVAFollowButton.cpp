#include "ui/QOVAFollowButton.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/views/delegate.h"
#include "platform/views/label.h"
#include "platform/views/window.h"

namespace {

const ui::Color kGreyLook = ui::Color::rgb255(198, 192, 189);
const ui::Color kFollowLook = ui::Color::rgb255(94, 213, 212);

} // namespace

QOVAFollowButton::QOVAFollowButton()
    : Button(ui::Rect{{0, 0}, {kWidth, kHeight}})
{
    layer().setCornerRadius(7);
    setClipsToBounds(true);
    layer().setBorderWidth(device::info().scale >= 2 ? 0.5 : 1);
    setBackgroundImage(CommonUtils::imageFromColor(ui::Color::white(), ui::Size{kWidth, kHeight}),
                       ui::ControlStates::Normal);
    setAdjustsImageWhenHighlighted(false);
    titleLabel()->setFont(ui::Font::boldSystemFont(11));
    addAction(ui::ControlEvent::TouchUpInside,
              [](ui::Control& c) { static_cast<QOVAFollowButton&>(c).buttonPressed(); }, this);
}

QOVAFollowButton::~QOVAFollowButton()
{
    delegate.reset();
}

void QOVAFollowButton::layoutWithTargetUserId(qint64 userId, bool isSelf, bool isFollowed, bool isFans, bool enhance,
                                              ui::Point origin)
{
    ++layout_;
    targetUserId = userId;
    alreadyFollowed = isFollowed;
    alreadyFans = isFans;
    enhanceStatus = enhance;
    setOrigin(origin);
    applyLook(isSelf, isFollowed, isFans);
}

void QOVAFollowButton::layoutWithFansData(const std::shared_ptr<QOVAFansData>& fansData, bool enhance,
                                          ui::Point origin)
{
    targetFansData = fansData;
    if (!fansData)
        return;
    layoutWithTargetUserId(fansData->userId, fansData->isSelf, fansData->isFollowed, fansData->isFans, enhance, origin);
}

void QOVAFollowButton::applyLook(bool isSelf, bool isFollowed, bool isFans)
{
    if (isSelf) {
        setTitle(QStringLiteral("我自己"), ui::ControlStates::Normal);
        setTitleColor(kGreyLook, ui::ControlStates::Normal);
        layer().setBorderColor(kGreyLook);
        setImage({}, ui::ControlStates::Normal);
        setTitleEdgeInsets({2, 0, 0, 0});
        setUserInteractionEnabled(false);
        return;
    }
    const ui::Color& colour = isFollowed ? kGreyLook : kFollowLook;
    const char* mark = isFollowed ? (isFans ? "unfollowFansMark.png" : "unfollowUnfansMark.png")
                                  : (isFans ? "followFansMark.png" : "followUnfansMark.png");
    setTitle(isFollowed ? QStringLiteral("取消关注") : QStringLiteral("加关注"), ui::ControlStates::Normal);
    setTitleColor(colour, ui::ControlStates::Normal);
    layer().setBorderColor(colour);
    setImage(ui::Image::named(QString::fromLatin1(mark)), ui::ControlStates::Normal);
    setTitleEdgeInsets({2, 5, 0, 0});
    setImageEdgeInsets({0, isFollowed ? -3.0 : -10.0, 0, 0});
    setUserInteractionEnabled(true);
}

void QOVAFollowButton::tellDelegate(qint64 userId, bool followed)
{
    if (auto d = ui::answering(delegate, QOVAFansDataDelegate::Op::UpDataFollowStatus))
        d->upDataFollowStatusWithUserId(userId, followed);
}

void QOVAFollowButton::buttonPressed()
{
    // Own entries take no taps; a tap while a request runs finds the button
    // not tappable.
    if (!isUserInteractionEnabled())
        return;
    setUserInteractionEnabled(false);
    const bool follow = !alreadyFollowed;
    alreadyFollowed = follow;
    applyLook(false, follow, alreadyFans);
    setUserInteractionEnabled(false);
    const Tapped tapped{targetUserId, targetFansData, layout_};
    tellDelegate(tapped.userId, follow);
    // The request holds the button until its reply, so a button that left
    // the screen still ends in the right state.
    auto self = std::static_pointer_cast<QOVAFollowButton>(shared_from_this());
    auto done = [self, tapped, follow](const QVariantMap&, const std::optional<net::Error>& error) {
        self->replied(tapped, follow, error.has_value(), error ? QOVADotNetClient::displayText(*error) : QString());
    };
    if (follow)
        QOVADotNetAPIManager::followWithUserId(tapped.userId, done);
    else
        QOVADotNetAPIManager::unfollowWithUserId(tapped.userId, done);
}

double QOVAFollowButton::tipTop() const
{
    // The tip is one line high (about 40 points); the tab bar takes the
    // window's last 52.
    constexpr double kTip = 40, kGap = 8, kTabBar = 52;
    const auto root = window();
    if (!root)
        return CommonUtils::kDefaultTipTop;
    const ui::Rect at = convertRectTo(bounds(), root.get());
    const double below = at.maxY() + kGap;
    if (below + kTip <= root->height() - kTabBar)
        return std::max(below, CommonUtils::kDefaultTipTop);
    return std::max(at.minY() - kGap - kTip, CommonUtils::kDefaultTipTop);
}

void QOVAFollowButton::replied(const Tapped& tapped, bool followed, bool failed, const QString& errorText)
{
    // A button laid out again meanwhile shows another row: the reply is
    // about the tapped user and record only.
    const bool sameRow = tapped.layout == layout_;
    if (sameRow)
        setUserInteractionEnabled(true);
    if (failed) {
        if (sameRow) {
            alreadyFollowed = !followed;
            applyLook(false, alreadyFollowed, alreadyFans);
        }
        tellDelegate(tapped.userId, !followed);
        CommonUtils::popTipWithMessage(errorText);
        return;
    }
    CommonUtils::popTipWithMessage(QStringLiteral("操作成功"), tipTop());
    if (tapped.record)
        tapped.record->isFollowed = followed;
}
