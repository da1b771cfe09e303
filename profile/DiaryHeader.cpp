// A user's page: the header's parts (the user's cover with the avatar, name,
// signature and follow button, the counts bar, the count line, the loading
// view and the empty tip) and their placing above the outfits.

#include "profile/DiaryViewController.h"

#include "profile/DiarySupport.h"

#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "profile/ProfileMetrics.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/styled_text.h"

#include <QRegularExpression>

namespace {

// Grey of the one-point separators between the counts buttons and of the hairline under them.
const ui::Color kLineGrey = ui::Color::rgb255(204, 204, 204);

// The stored account's user record, or null when there is no default store; only the own page
// reads it, and the avatar loader writes downloaded pictures back into it.
std::shared_ptr<UserInfo> localRecord()
{
    auto store = QOVAAccountStore::defaultStore();
    return store ? store->userInfo() : nullptr;
}

// Dark one-point downward shadow, so the white name and signature stay readable over any cover
// picture.
void shadowed(ui::Label& label)
{
    label.layer().setShadowColor(ui::Color::rgb255(64, 64, 64));
    label.layer().setShadowOffset({0, 1});
}

} // namespace

// Stacks a part under the ones already placed: its top goes to the header's current height, then
// the header grows by the part's height. Example: an empty header plus a 220-high user header puts
// it at y 0 with the header 220 high; a 40-high counts bar then lands at y 220 and the header
// becomes 260. A null part, or no waterfall, adds nothing, so the call order alone sets the
// vertical order.
void DiaryViewController::placeInHeader(const std::shared_ptr<ui::View>& part)
{
    auto waterfall = collectionView();
    if (!part || !waterfall)
        return;
    auto header = waterfall->headerView();
    ui::Rect frame = part->frame();
    frame.origin.y = header->frame().size.height;
    part->setFrame(frame);
    header->addSubview(part);
    ui::Rect headerFrame = header->frame();
    headerFrame.size.height += frame.size.height;
    header->setFrame(headerFrame);
}

// Rebuilds the header from nothing only when headerChanged is set; otherwise it just shows the
// waterfall and reloads its rows.
void DiaryViewController::reloadCollectionViewWithHeaderChanged(bool headerChanged)
{
    auto waterfall = collectionView();
    if (!waterfall)
        return;
    if (headerChanged) {
        auto header = waterfall->headerView();
        // Height back to 0 so placeInHeader starts stacking at the top rather than under the old
        // parts' height.
        header->setFrame({{0, 0}, {profile::screenWidth(), 0}});
        // Every old part is removed and its pointer dropped, so a part not rebuilt below stays
        // null; stopLoading and suitCountText test these members.
        for (auto* part : {&userHeaderView_, &infoButtonView_, &suitCountView_, &animatingView_, &nonDataTipView_}) {
            if (*part)
                (*part)->removeFromSuperview();
            part->reset();
        }
        if (loginTipView_)
            loginTipView_->removeFromSuperview();
        loginTipView_.reset();
        // The label lives inside the count line, so it is dropped with it; makeCountLine sets it
        // again when the line is rebuilt.
        suitCountLabel_.reset();

        // Read once, before any part is built, so every choice below sees the same state of the
        // list.
        const bool listEmpty = dataSource->listArray().isEmpty();
        // The login tip appears only on a non-empty liked list that belongs to the signed-in user
        // (userId_ 0 or their own id) while the account is not registered.
        if (isCollectList_ && !listEmpty && (userId_ == 0 || userId_ == diary::signedInUserId())
            && !QOVADotNetAPIManager::isUserRegistered()) {
            loginTipView_ = LoginTipView::viewWithTipMessage(
                QStringLiteral("你还没有登录，登录后喜欢的搭配才能永久保存哦~ "));
            placeInHeader(loginTipView_);
        } else if (userData && !isCollectList_ && !isDiary) {
            userHeaderView_ = makeUserHeader();
            placeInHeader(userHeaderView_);
        }
        // The counts bar has the same conditions as the user header: a profile is loaded and the
        // page is neither the liked list nor a diary.
        if (userData && !isCollectList_ && !isDiary) {
            infoButtonView_ = makeInfoButtons();
            placeInHeader(infoButtonView_);
        }
        // The count line needs listed outfits; makeCountLine may still return null when its text
        // is empty, and then nothing is added.
        if (userData && !isCollectList_ && !listEmpty) {
            suitCountView_ = makeCountLine();
            placeInHeader(suitCountView_);
        }
        // A spinner stands in for the first page: nothing listed yet, but more may come.
        if (userData && !isCollectList_ && listEmpty && !dataSource->noMoreData) {
            animatingView_ = makeLoadingView();
            placeInHeader(animatingView_);
        }
        // The empty tip needs no profile, so it is the one part the liked list can show with no
        // user data.
        if (listEmpty && dataSource->noMoreData) {
            nonDataTipView_ = makeEmptyTip();
            placeInHeader(nonDataTipView_);
        }
        // Handed back to the waterfall after its parts and height were changed.
        waterfall->setHeaderView(header);
    }
    // Runs whether or not the header was rebuilt.
    waterfall->setHidden(false);
    waterfall->reloadData();
}

// Builds the 220-high top block; pictures come from the web for other users, and on the own page
// from the stored record first, with tap actions on the cover and avatar.
std::shared_ptr<ui::View> DiaryViewController::makeUserHeader()
{
    const double w = profile::screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 220}});
    // Null for other users, so their pictures always come from the web.
    const auto record = isSelf_ ? localRecord() : nullptr;
    // Taken weakly, so the tap closures neither keep the screen alive nor run after it is gone.
    std::weak_ptr<DiaryViewController> weak = self();

    // Runs from y -100 to 220, so its bottom matches the header's bottom and it reaches 100 points
    // above the header.
    auto cover = std::make_shared<QOVAImageView>(ui::Rect{{0, -100}, {w, 320}});
    cover->setTag(kCoverTag);
    cover->setBackgroundColor(ui::Color::white());
    cover->setClipsToBounds(true);
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    header->addSubview(cover);

    // Shade over the header's bottom 55 points, from 165 to 220.
    auto shade = std::make_shared<ui::ImageView>(ui::Rect{{0, 165}, {w, 55}});
    shade->setImage(ui::Image::named(QStringLiteral("maskUserBg.png")));
    header->addSubview(shade);

    auto nickname = std::make_shared<ui::Label>(ui::Rect{{0, 107}, {w, 23}});
    nickname->setText(userData->userNickname);
    nickname->setFont(ui::Font::boldSystemFont(20));
    nickname->setTextColor(ui::Color::white());
    nickname->setTextAlignment(ui::TextAlignment::Center);
    nickname->setBackgroundColor(ui::Color::clear());
    shadowed(*nickname);
    header->addSubview(nickname);

    // Starts 5 below the name, at 135, with height 0 until its text is measured below.
    auto signature = std::make_shared<ui::Label>(ui::Rect{{0, nickname->frame().maxY() + 5}, {w, 0}});
    signature->setText(userData->userSignature);
    signature->setFont(ui::Font::boldSystemFont(9));
    signature->setTextColor(ui::Color::white());
    signature->setTextAlignment(ui::TextAlignment::Center);
    signature->setBackgroundColor(ui::Color::clear());
    signature->setNumberOfLines(0);
    signature->setLineBreakMode(ui::LineBreakMode::CharWrap);
    signature->setAdjustsFontSizeToFitWidth(true);
    shadowed(*signature);
    // Measured only after text, font and wrapping are set; the width is the screen's and the
    // height bound is far above any text.
    signature->setHeight(signature->sizeThatFits({w, 100000}).height);
    header->addSubview(signature);

    // Only pages of other users get a follow button, 25 below the signature's bottom and centred
    // on the screen's middle.
    if (!userData->isSelf) {
        auto follow = std::make_shared<QOVAFollowButton>();
        follow->layoutWithTargetUserId(userId_, false, userData->isFollowed, userData->isFans, true,
                                       {w / 2 - 36, signature->frame().maxY() + 25});
        header->addSubview(follow);
    }

    // An 85-square frame near the centre holding a 65-square avatar inset 10 and 8; a radius of 33
    // on a 65-point square makes it round.
    auto avatarFrame = std::make_shared<ui::ImageView>(ui::Rect{{w / 2 - 43, 22}, {85, 85}});
    avatarFrame->setImage(ui::Image::named(QStringLiteral("starAvatar_bg.png")));
    avatarFrame->setUserInteractionEnabled(true);
    header->addSubview(avatarFrame);
    auto avatar = std::make_shared<QOVAImageView>(ui::Rect{{10, 8}, {65, 65}});
    avatar->setTag(kAvatarTag);
    avatar->layer().setCornerRadius(33);
    avatar->setClipsToBounds(true);
    avatar->setContentMode(ui::ContentMode::ScaleAspectFit);
    avatar->setUserInteractionEnabled(true);
    avatarFrame->addSubview(avatar);

    const ui::Image defaultCover = CommonUtils::imageFromFile(QStringLiteral("default_cover1.jpg"));
    const ui::Image defaultAvatar = CommonUtils::imageFromFile(QStringLiteral("Default_headPic.png"));
    // Other users: web pictures with the default pictures in place, no tap actions, and no use of
    // the stored record.
    if (!isSelf_) {
        cover->setWebImageWithURL(CommonUtils::thumbnailUrlString(userData->userBgPicUrl, 640), defaultCover);
        avatar->setWebImageWithURL(userData->userHeadPicUrl, defaultAvatar);
        return header;
    }

    // Own page only: a tap on the cover calls didTouchUpInsideAtBgView and a tap on the avatar
    // opens the avatar sheet.
    cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->didTouchUpInsideAtBgView();
    }));
    // Only the own cover takes touches, so its tap recogniser can fire.
    cover->setUserInteractionEnabled(true);
    avatar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->openAvatarSheet();
    }));
    // Stored cover bytes win; otherwise the cover is loaded from a 640-wide thumbnail URL and the
    // default returns when the download yields no image.
    if (record && !record->userBgPic.isEmpty()) {
        cover->setImage(ui::Image::fromData(record->userBgPic));
    } else {
        std::weak_ptr<QOVAImageView> weakCover = cover;
        cover->setWebImageWithURL(CommonUtils::thumbnailUrlString(userData->userBgPicUrl, 640), defaultCover,
                                  [weakCover, defaultCover](const QOVAImageView::Result& result) {
                                      if (auto view = weakCover.lock(); view && result.image.isNull())
                                          view->setImage(defaultCover);
                                  });
    }
    // Same order for the avatar; a successful download is stored back as full-quality JPEG in the
    // account record, so the next build shows it without the web.
    if (record && !record->userHeadPic.isEmpty()) {
        avatar->setImage(ui::Image::fromData(record->userHeadPic));
    } else {
        std::weak_ptr<QOVAImageView> weakAvatar = avatar;
        avatar->setWebImageWithURL(userData->userHeadPicUrl, defaultAvatar,
                                   [weakAvatar, defaultAvatar](const QOVAImageView::Result& result) {
                                       auto view = weakAvatar.lock();
                                       if (result.image.isNull()) {
                                           if (view)
                                               view->setImage(defaultAvatar);
                                           return;
                                       }
                                       if (auto local = localRecord())
                                           local->userHeadPic = result.image.jpegData(1.0);
                                   });
    }
    return header;
}

// A 40-high white bar of three buttons: follows and fans with their counts, then the personal
// details; grey one-point lines separate them.
std::shared_ptr<ui::View> DiaryViewController::makeInfoButtons()
{
    const double w = profile::screenWidth();
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 40}});
    auto inner = std::make_shared<ui::View>(bar->bounds());
    inner->setBackgroundColor(ui::Color::white());
    bar->addSubview(inner);
    std::weak_ptr<DiaryViewController> weak = self();
    // Each button keeps a weak screen and a member-function pointer; a touch calls that action
    // only while the screen still exists.
    auto button = [&](const ui::Rect& frame, const QString& title, void (DiaryViewController::*action)()) {
        auto b = std::make_shared<ui::Button>(frame);
        b->setTitle(title, ui::ControlStates::Normal);
        b->setTitleColor(ui::Color::black(), ui::ControlStates::Normal);
        b->titleLabel()->setFont(ui::Font::systemFont(15));
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                ((*screen).*action)();
        });
        bar->addSubview(b);
        return b;
    };
    auto line = [&](const ui::Rect& frame) {
        auto v = std::make_shared<ui::View>(frame);
        v->setBackgroundColor(kLineGrey);
        bar->addSubview(v);
    };
    // Two one-point lines share the width with the buttons. Example: w 320 gives third 106, so
    // follows spans 0–106, a line at 106, fans 107–213, a line at 213, and the last button starts
    // at 214 with width w / 3.
    const double third = (w - 2) / 3;
    auto followed = button({{0, 0}, {third, 40}}, QStringLiteral("关注 %1").arg(userData->followCount),
                           &DiaryViewController::followDetail);
    line({{followed->frame().maxX(), 0}, {1, 40}});
    auto fans = button({{followed->frame().maxX() + 1, 0}, {third, 40}}, QStringLiteral("粉丝 %1").arg(userData->fansCount),
                       &DiaryViewController::fansDetail);
    line({{fans->frame().maxX(), 0}, {1, 40}});
    button({{fans->frame().maxX() + 1, 0}, {w / 3, 40}}, QStringLiteral("个人资料"),
           &DiaryViewController::personalInformation);
    // Half-point hairline along the bar's bottom, from 39.5 to 40.
    line({{0, 39.5}, {w, 0.5}});
    return bar;
}

// Three cases: the own diary shows only likes received; any page with published outfits shows
// published count and likes received; otherwise the liked-outfit count. Each case returns an empty
// string when its leading count is 0, e.g. a diary of one's own with goodCount 0.
QString DiaryViewController::countLineText(bool diary, const QOVAUserData& user)
{
    if (diary && user.isSelf)
        return user.goodCount == 0 ? QString() : QStringLiteral("共收到 %1 个喜欢").arg(user.goodCount);
    if (user.suitCount != 0)
        return QStringLiteral("共发布 %1 个搭配   收到 %2 个喜欢").arg(user.suitCount).arg(user.goodCount);
    return user.collentSuitCount == 0 ? QString() : QStringLiteral("共喜欢 %1 个搭配").arg(user.collentSuitCount);
}

std::shared_ptr<ui::View> DiaryViewController::makeCountLine()
{
    // Empty text gives no view, so placeInHeader adds nothing and suitCountView_ stays null.
    const QString text = countLineText(isDiary, *userData);
    if (text.isEmpty())
        return nullptr;
    const double w = profile::screenWidth();
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 40}});
    auto label = std::make_shared<ui::Label>(ui::Rect{{20, 5}, {w - 40, 28}});
    label->setNumberOfLines(1);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    // The text is escaped first, then every run of digits is wrapped in a pink span, so only the
    // numbers change colour.
    QString html = text.toHtmlEscaped();
    html.replace(QRegularExpression(QStringLiteral("([0-9]+)"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("<span style='color:#FF79A8'>\\1</span>"));
    // The three-space gap between the two halves becomes non-breaking spaces, since HTML would
    // collapse it to one.
    html.replace(QStringLiteral("   "), QStringLiteral("&nbsp;&nbsp;&nbsp;"));
    ui::StyledText::Options options;
    options.defaultFont = ui::Font::systemFont(15);
    options.defaultColor = ui::Color::rgb255(153, 153, 153);
    label->setStyledText(ui::StyledText(QStringLiteral("<p align='center'>%1</p>").arg(html), options));
    line->addSubview(label);
    // Kept so the label stays reachable after the line is placed.
    suitCountLabel_ = label;
    return line;
}

// Empty unless the count line is shown and a profile is loaded.
QString DiaryViewController::suitCountText() const
{
    return suitCountView_ && userData ? countLineText(isDiary, *userData) : QString();
}

// The holder is 0 high, so placing it adds no header height; the 30-point spinner at y 5 sits
// outside its bounds.
std::shared_ptr<ui::View> DiaryViewController::makeLoadingView()
{
    const double w = profile::screenWidth();
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 0}});
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner->setFrame({{(w - 30) / 2, 5}, {30, 30}});
    spinner->startAnimating();
    holder->addSubview(spinner);
    return holder;
}

// One of four texts, by liked list or own outfits and by whether the page belongs to another user.
QString DiaryViewController::emptyTipText() const
{
    const bool another = isAnotherUser();
    if (isCollectList_)
        return another ? QStringLiteral("这家伙品味真特别，还没有喜欢任何搭配哦～") : QStringLiteral("快快去寻找你喜欢的搭配吧～");
    return another ? QStringLiteral("啊哦，该用户很害羞，还没有分享任何搭配呢~")
                   : QStringLiteral("快来分享你的搭配，让社区MM给你提搭配建议吧~");
}

// A 300-high holder with a list cell that shows the empty text, so the empty page gets that much
// header space.
std::shared_ptr<ui::View> DiaryViewController::makeEmptyTip()
{
    const double w = profile::screenWidth();
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 300}});
    auto cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default,
                                                             QStringLiteral("NoneMyDressImpressListCell"));
    cell->setFrame({{0, 0}, {w, 300}});
    cell->setNoneDisplayText(emptyTipText(), 1);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    holder->addSubview(cell);
    return holder;
}
