// The activity theme screen: loading, the section map, the top and tail
// views, collecting and the comment list.

#include "content/activity_theme/MediaActivityViewController.h"

#include "content/activity_theme/ActivityHeaderViews.h"
#include "content/activity_theme/ActivityTiles.h"
#include "content/themes/ThemeMetrics.h"
#include "content/themes/ThemeScreen.h"

#include "app/QOVAShareUtils.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <QtMath>

namespace {

const ui::Color kActivityGrey = ui::Color::rgb255(246, 246, 246);
const ui::Color kActivityPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kActivityText = ui::Color::rgb255(102, 102, 102);

bool validUser(const std::shared_ptr<QOVAFansData>& user)
{
    return user && !themes::isReservedUser(user->userId);
}

} // namespace

MediaActivityViewController::MediaActivityViewController()
{
    trackedViewName = QStringLiteral("主题详情页面");
}

MediaActivityViewController::~MediaActivityViewController() = default;

// Top sections 0 to 2 map to area 0 and the tail starts after the groups' 7 sections each. With
// two groups, sections 3 to 16 are group sections: section 10 gives group (10-3)/7 = 1 at index 0
// (Title), and section 20 gives area 2 at 20-17 = 3 (Comment). Without a theme n is 0, so section
// 3 already begins the tail.
IndexThreeDimension MediaActivityViewController::reIndexWithSection(int section) const
{
    // The group count is read on every call, so the map follows whatever theme mediaData holds
    // now.
    const int n = mediaData ? int(mediaData->groupArray.size()) : 0;
    if (section < 3)
        return {0, 0, section};
    if (section < 7 * n + 3)
        return {1, (section - 3) / 7, (section - 3) % 7};
    return {2, 0, section - (7 * n + 3)};
}

QString MediaActivityViewController::commentButtonTitle(int commentCount)
{
    return QStringLiteral("已有%1条评价，点击查看  ").arg(commentCount);
}

// Loading.

void MediaActivityViewController::loadMedia()
{
    // Only one request runs at a time, and none runs once a theme is held, so a successful load
    // happens once per screen.
    if (mediaData || loading_)
        return;
    loading_ = true;
    waitingView()->startAnimating();
    // The reply holds the screen weakly, so a screen closed mid-request is freed and the reply
    // does nothing.
    std::weak_ptr<MediaActivityViewController> weak =
        std::static_pointer_cast<MediaActivityViewController>(shared_from_this());
    QOVADotNetAPIManager::getActivityMedia(mediaId_, [weak](const std::shared_ptr<MediaActivityData>& media,
                                                            const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        // loading_ is cleared on every reply, so a failed load can be tried again by the next
        // viewDidAppear.
        self->loading_ = false;
        self->waitingView()->stopAnimating();
        // A null theme without an error ends the load silently and leaves the screen empty.
        if (error || !media) {
            if (error)
                CommonUtils::popTipWithMessage(error->message);
            return;
        }
        self->mediaData = media;
        // Cached header views are cleared before the reload so they are rebuilt from the new
        // theme.
        self->dropLazyViews();
        if (self->naviBarView)
            self->naviBarView->setTitle(media->subject);
        if (auto table = self->tableView.lock())
            table->reloadData();
    });
}

void MediaActivityViewController::dropLazyViews()
{
    topBannerView.reset();
    recommendUserView.reset();
    topContentView.reset();
    tailCollectView.reset();
    tailSepView.reset();
    tailCommentView.reset();
    tailRelatedMediaView.reset();
}

// Screen.

void MediaActivityViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    auto self = std::static_pointer_cast<MediaActivityViewController>(shared_from_this());
    // The bar takes the theme's subject if one is already held, otherwise a placeholder title that
    // loadMedia later replaces.
    const auto frame = themes::buildScreenFrame(self, mediaData ? mediaData->subject : QStringLiteral("主题详情"));
    frame.table->setShowBackToTopButton(false);
    frame.table->setBackgroundColor(kActivityGrey);
    tableView = frame.table;
    naviBarView = frame.bar;
}

void MediaActivityViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    if (!mediaData)
        loadMedia();
}

bool MediaActivityViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adding RightPressed makes the bar forward its right button to naviBarRightPressed, which
    // shares the theme.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void MediaActivityViewController::naviBarRightPressed(ui::Button&)
{
    share();
}

void MediaActivityViewController::share()
{
    // Before the theme loads there is nothing to share, so the tap is ignored.
    if (!mediaData)
        return;
    const auto& m = *mediaData;
    QOVAShareUtils::showShareMediaWithMediaId(m.mediaId, m.shareLink, m.subject, m.brief, m.briefImage);
}

// Table.

bool MediaActivityViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Of the optional data-source ops, only the section count is reported as implemented.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool MediaActivityViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

int MediaActivityViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // With no theme this gives 9 sections: 3 top and 6 tail, all of them empty except the gap
    // header.
    return sectionCount(mediaData ? int(mediaData->groupArray.size()) : 0);
}

int MediaActivityViewController::tileCount(int groupIndex) const
{
    // Outfit groups count suits and other groups count goods; at() needs a valid group index from
    // reIndexWithSection.
    const auto& group = mediaData->groupArray.at(groupIndex);
    return int(group->type == MediaActivityGroupData::Outfits ? group->suitArray.size() : group->goodsArray.size());
}

int MediaActivityViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Only two kinds of section have rows: a group's Tiles section and the tail's Related section.
    if (!mediaData)
        return 0;
    const auto index = reIndexWithSection(section);
    if (index.area == 1 && index.sectionIndex == Tiles)
        return (tileCount(index.groupIndex) + 1) / 2;
    if (index.area == 2 && index.sectionIndex == Related)
        return int(mediaData->relatedMediaArray.size());
    return 0;
}

std::shared_ptr<ui::TableViewCell> MediaActivityViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath path)
{
    const auto index = reIndexWithSection(path.section);
    // Only the Related section has rows in area 2, so any area-2 row is a related-media row. A row
    // exists only while mediaData is set, so it is not checked here.
    if (index.area == 2) {
        auto cell = std::dynamic_pointer_cast<RelatedMediaCell>(
            table.dequeueReusableCellWithIdentifier(RelatedMediaCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<RelatedMediaCell>();
        cell->layoutWithRelatedMedia(mediaData->relatedMediaArray.at(path.row));
        return cell;
    }
    const auto& group = mediaData->groupArray.at(index.groupIndex);
    if (group->type == MediaActivityGroupData::Outfits) {
        auto cell = std::dynamic_pointer_cast<MediaActivitySuitCell>(
            table.dequeueReusableCellWithIdentifier(MediaActivitySuitCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<MediaActivitySuitCell>();
        // mid(2*row, 2) takes the row's pair. On the last row of an odd count it returns a single
        // item, as QList::mid stops at the end.
        cell->layoutCellWithSubSuitArray(group->suitArray.mid(2 * path.row, 2));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<MediaActivityGoodsCell>(
        table.dequeueReusableCellWithIdentifier(MediaActivityGoodsCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<MediaActivityGoodsCell>();
    cell->layoutCellWithSubGoodsArray(group->goodsArray.mid(2 * path.row, 2));
    return cell;
}

double MediaActivityViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const auto index = reIndexWithSection(path.section);
    // Related rows are sized by their own content, while tile rows take a fixed height by group
    // type.
    if (index.area == 2)
        return RelatedMediaCell::heightForRelatedMedia(*mediaData->relatedMediaArray.at(path.row));
    return mediaData->groupArray.at(index.groupIndex)->type == MediaActivityGroupData::Outfits
        ? MediaActivitySuitCell::heightForCell()
        : MediaActivityGoodsCell::heightForCell();
}

double MediaActivityViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Calling headerView here builds any header not yet cached. Group headers are never cached, so
    // this call and viewForHeaderInSection each build their own copy.
    auto view = headerView(section);
    return view ? view->height() : 0;
}

std::shared_ptr<ui::View> MediaActivityViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    return headerView(section);
}

// Headers.

std::shared_ptr<ui::View> MediaActivityViewController::headerView(int section)
{
    const auto index = reIndexWithSection(section);
    const double w = themes::screenWidth();
    // The gap is built before the theme check, so it shows even before loading.
    if (index.area == 2 && index.sectionIndex == Gap) {
        auto gap = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 10}});
        gap->setBackgroundColor(kActivityGrey);
        return gap;
    }
    if (!mediaData)
        return nullptr;
    // The view is stored in the given member only when build returns one. A section that shows
    // nothing stays null and is built again on the next call.
    auto lazily = [](std::shared_ptr<ui::View>& held, auto build) {
        if (!held)
            held = build();
        return held;
    };
    if (index.area == 0) {
        switch (index.sectionIndex) {
        case 0: return lazily(topBannerView, [this] { return buildTopBanner(); });
        case 1: return lazily(recommendUserView, [this] { return buildRecommendUser(); });
        default: return lazily(topContentView, [this] { return buildTopContent(); });
        }
    }
    if (index.area == 1)
        return groupHeader(index.groupIndex, index.sectionIndex);
    switch (index.sectionIndex) {
    case Collect: return lazily(tailCollectView, [this] { return buildCollectView(); });
    case Separator: return lazily(tailSepView, [this] { return buildSepView(); });
    case Comment: return lazily(tailCommentView, [this] { return buildCommentView(); });
    case RelatedTitle: return lazily(tailRelatedMediaView, [this] { return buildRelatedTitle(); });
    default: return nullptr;
    }
}

std::shared_ptr<ui::View> MediaActivityViewController::groupHeader(int groupIndex, int sectionIndex)
{
    const auto& group = mediaData->groupArray.at(groupIndex);
    const double w = themes::screenWidth();
    switch (sectionIndex) {
    case Title: {
        if (group->title.isEmpty())
            return nullptr;
        auto view = std::make_shared<MediaTitleView>(ui::Rect{{0, 0}, {w, 50}});
        view->layoutWithTitle(group->title);
        return view;
    }
    case User: {
        // A null or reserved user hides the row; a null header has height 0.
        if (!validUser(group->recommendUser))
            return nullptr;
        auto view = std::make_shared<RecommendUserView>(ui::Rect{{0, 0}, {w, 60}});
        view->layoutWithUserData(group->recommendUser);
        // The screen becomes the avatar's delegate, the same as in the top user strip.
        view->avatarView->delegate = std::static_pointer_cast<QOVAViewController>(shared_from_this());
        return view;
    }
    case Banner: {
        // BannerImageView::heightForImageData decides whether the banner shows, and setImageData
        // receives a frame of zero height.
        if (BannerImageView::heightForImageData(group->banner.get()) <= 0)
            return nullptr;
        auto view = std::make_shared<BannerImageView>(ui::Rect{{0, 0}, {w, 0}});
        view->setImageData(group->banner);
        return view;
    }
    case Content: {
        if (group->content.isEmpty())
            return nullptr;
        auto view = std::make_shared<ContentView>(ui::Rect{{0, 0}, {w, 0}});
        view->layoutWithContent(group->content);
        return view;
    }
    case SuitTag: {
        if (group->suitTag.isEmpty())
            return nullptr;
        auto view = std::make_shared<RelatedTagView>(ui::Rect{{0, 0}, {w, 45}});
        view->setSuitTag(group->suitTag);
        return view;
    }
    case GoodsTag: {
        if (group->goodsTag.isEmpty())
            return nullptr;
        auto view = std::make_shared<RelatedTagView>(ui::Rect{{0, 0}, {w, 45}});
        view->setGoodsTag(group->goodsTag);
        return view;
    }
    default: return nullptr;
    }
}

std::shared_ptr<ui::View> MediaActivityViewController::buildTopBanner()
{
    const double w = themes::screenWidth();
    // A zero width in either the image or the screen would divide by zero or give an empty
    // picture, so the section shows nothing.
    if (mediaData->briefImage.isEmpty() || mediaData->briefImageWidth() <= 0 || w <= 0)
        return nullptr;
    // The picture keeps its aspect ratio across the full screen width: a 750×400 image on a
    // 375-wide screen becomes 400·375/750 = 200 high.
    const double h = mediaData->briefImageHeight() * w / mediaData->briefImageWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, h}});
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, h}});
    picture->setWebImageWithURL(mediaData->briefImage);
    view->addSubview(picture);
    return view;
}

std::shared_ptr<ui::View> MediaActivityViewController::buildRecommendUser()
{
    if (!validUser(mediaData->recommendUser))
        return nullptr;
    auto strip = std::make_shared<RecommendUserView>(ui::Rect{{0, 0}, {themes::screenWidth(), 60}});
    strip->setBackgroundColor(ui::Color::clear());
    strip->layoutWithUserData(mediaData->recommendUser);
    strip->avatarView->delegate = std::static_pointer_cast<QOVAViewController>(shared_from_this());
    return strip;
}

std::shared_ptr<ui::View> MediaActivityViewController::buildTopContent()
{
    if (mediaData->content.isEmpty())
        return nullptr;
    const double w = themes::screenWidth();
    const double textH = themes::textHeight(mediaData->content, 12, w - 20);
    // The height is 13 above the text and 20 below it. The 6.5 grey edge at the bottom sits inside
    // those 20.
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 13 + textH + 20}});
    view->setBackgroundColor(ui::Color::white());
    auto label = std::make_shared<ui::Label>(ui::Rect{{10, 13}, {w - 20, textH}});
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(kActivityText);
    label->setNumberOfLines(0);
    label->setText(mediaData->content);
    view->addSubview(label);
    auto edge = std::make_shared<ui::View>(ui::Rect{{0, view->height() - 6.5}, {w, 6.5}});
    edge->setBackgroundColor(kActivityGrey);
    view->addSubview(edge);
    return view;
}

std::shared_ptr<ui::View> MediaActivityViewController::buildSepView()
{
    const double w = themes::screenWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 15}});
    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 6.5}});
    strip->setBackgroundColor(ui::Color::rgb255(224, 224, 224));
    view->addSubview(strip);
    return view;
}

std::shared_ptr<ui::View> MediaActivityViewController::buildCommentView()
{
    // A theme that disallows comments hides the whole comment section.
    if (!mediaData->canComment)
        return nullptr;
    const double w = themes::screenWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 45}});
    auto button = std::make_shared<ui::Button>(ui::Rect{{10, 5}, {w - 20, 35}});
    button->setBackgroundColor(kActivityPink);
    button->layer().setCornerRadius(8);
    const QString title = commentButtonTitle(mediaData->commentCount);
    button->titleLabel()->setFont(ui::Font::systemFont(10));
    button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    button->setTitle(title, ui::ControlStates::Normal);
    std::weak_ptr<MediaActivityViewController> weak =
        std::static_pointer_cast<MediaActivityViewController>(shared_from_this());
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->goComment();
    }, this);
    auto arrow = std::make_shared<ui::ImageView>(
        ui::Rect{{(button->width() + ui::measureText(title, ui::Font::systemFont(10)).width) / 2, 12}, {11, 11}});
    arrow->setImage(ui::Image::named(QStringLiteral("doubleWhiteArrow.png")));
    arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
    arrow->setTransform(ui::Transform::rotation(-M_PI / 2));
    arrow->setUserInteractionEnabled(false);
    button->addSubview(arrow);
    view->addSubview(button);
    return view;
}

std::shared_ptr<ui::View> MediaActivityViewController::buildRelatedTitle()
{
    if (mediaData->relatedMediaArray.isEmpty())
        return nullptr;
    const double w = themes::screenWidth();
    // Widths are scaled from a 320-wide screen, so the two 117 lines and the label between them, w
    // − 234·ratio wide, always fill the width. On a 375 screen each line is about 137.1 and the
    // label about 100.8.
    const double ratio = w / 320, line = themes::hairline();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 30}});
    auto left = std::make_shared<ui::View>(ui::Rect{{0, 22}, {117 * ratio, line}});
    auto right = std::make_shared<ui::View>(ui::Rect{{w - 117 * ratio, 22}, {117 * ratio, line}});
    for (const auto& l : {left, right}) {
        l->setBackgroundColor(kActivityText);
        view->addSubview(l);
    }
    // The small squares are three hairlines wide, sit at the inner end of each line and are
    // centred on it vertically.
    const double square = 3 * line;
    auto leftEnd = std::make_shared<ui::View>(ui::Rect{{left->right() - square, 22 + line / 2 - square / 2}, {square, square}});
    auto rightEnd = std::make_shared<ui::View>(ui::Rect{{right->left(), 22 + line / 2 - square / 2}, {square, square}});
    for (const auto& e : {leftEnd, rightEnd}) {
        e->setBackgroundColor(kActivityText);
        view->addSubview(e);
    }
    auto label = std::make_shared<ui::Label>(ui::Rect{{left->right(), 15}, {w - 234 * ratio, 12}});
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(kActivityText);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(QStringLiteral("可能还想看"));
    view->addSubview(label);
    return view;
}

// Collecting.

std::shared_ptr<ui::View> MediaActivityViewController::buildCollectView()
{
    const double w = themes::screenWidth();
    auto view = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 130}});
    view->setBackgroundColor(kActivityGrey);
    auto rule = std::make_shared<ui::View>(ui::Rect{{10, 5}, {w - 20, themes::hairline()}});
    rule->setBackgroundColor(ui::Color::rgb255(224, 224, 224));
    view->addSubview(rule);
    // The round 80×80 button is centred, and the icon and count label inside it ignore touches, so
    // taps reach the button.
    auto button = std::make_shared<ui::Button>(ui::Rect{{(w - 80) / 2, 24}, {80, 80}});
    button->setImage(ui::Image::named(QStringLiteral("collectCircle.png")), ui::ControlStates::Normal);
    std::weak_ptr<MediaActivityViewController> weak =
        std::static_pointer_cast<MediaActivityViewController>(shared_from_this());
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->collectMedia();
    }, this);
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{{26, 16}, {28, 25}});
    icon->setUserInteractionEnabled(false);
    button->addSubview(icon);
    auto count = std::make_shared<ui::Label>(ui::Rect{{7, 49}, {66, 14}});
    count->setFont(ui::Font::systemFont(12));
    count->setTextColor(kActivityPink);
    count->setTextAlignment(ui::TextAlignment::Center);
    count->setAdjustsFontSizeToFitWidth(true);
    count->setUserInteractionEnabled(false);
    button->addSubview(count);
    view->addSubview(button);
    for (int side : {-1, 1}) {
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {50, 24}});
        arrow->setImage(ui::Image::named(QStringLiteral("collectArrow.png")));
        arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
        // Each arrow's centre sits 40 beyond the button's edge, level with its centre. The right
        // arrow is turned by π to mirror the left one.
        arrow->setCenter({side < 0 ? button->left() - 40 : button->right() + 40, button->center().y});
        if (side > 0)
            arrow->setTransform(ui::Transform::rotation(M_PI));
        view->addSubview(arrow);
    }
    // A panel rebuilt while a request is pending must also start disabled; collecting_ carries
    // that across rebuilds.
    button->setUserInteractionEnabled(!collecting_);
    // Weak references let showCollect and collectMedia reach whichever panel is current. They
    // expire when the cached panel is dropped.
    collectButton = button;
    collectImage = icon;
    collectCountLabel = count;
    showCollect();
    return view;
}

void MediaActivityViewController::showCollect()
{
    if (!mediaData)
        return;
    // Each part is updated only if its panel still exists, so calling this with no panel is
    // harmless.
    if (auto icon = collectImage.lock())
        icon->setImage(ui::Image::named(mediaData->isCollected ? QStringLiteral("likeIconHd@3x.png")
                                                               : QStringLiteral("disLikeIconHd@3x.png")));
    if (auto label = collectCountLabel.lock())
        label->setText(CommonUtils::significanceNumString(mediaData->collectCount));
}

void MediaActivityViewController::collectMedia()
{
    // A local copy keeps the tapped theme for the reply, even if mediaData changes before it
    // arrives.
    auto media = mediaData;
    if (!media || collecting_)
        return;
    collecting_ = true;
    if (auto button = collectButton.lock())
        button->setUserInteractionEnabled(false);
    // The state is updated before the request is sent, and the held values let a failure put back
    // exactly what was shown. Uncollecting at a count of 0 keeps 0 rather than going negative.
    const bool heldCollected = media->isCollected;
    const int heldCount = media->collectCount;
    media->isCollected = !heldCollected;
    media->collectCount = heldCollected ? std::max(0, heldCount - 1) : heldCount + 1;
    showCollect();
    if (auto icon = collectImage.lock())
        CommonUtils::imageViewZoom(icon, view(), 5);
    std::weak_ptr<MediaActivityViewController> weak =
        std::static_pointer_cast<MediaActivityViewController>(shared_from_this());
    auto replied = [weak, media, heldCollected, heldCount](const QVariantMap&, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        // On success the shown state is already correct, so only the button is re-enabled.
        if (!error) {
            self->collecting_ = false;
            if (auto b = self->collectButton.lock())
                b->setUserInteractionEnabled(true);
            return;
        }
        const QString message = error->message;
        // A failure is undone only after kUndoDelay, and the button stays disabled until then.
        base::after(kUndoDelay, [weak, media, heldCollected, heldCount, message] {
            auto self = weak.lock();
            if (!self)
                return;
            // Exactly what the theme held before the tap.
            media->isCollected = heldCollected;
            media->collectCount = heldCount;
            // The shown panel is refreshed only while it still shows this theme object. The
            // restore itself always goes to the captured object.
            if (self->mediaData == media)
                self->showCollect();
            self->collecting_ = false;
            if (auto b = self->collectButton.lock())
                b->setUserInteractionEnabled(true);
            CommonUtils::popTipWithMessage(message);
        });
    };
    // isCollected has already been flipped, so true here means the tap asked to collect.
    if (media->isCollected)
        QOVADotNetAPIManager::collectMediaWithMediaId(media->mediaId, replied);
    else
        QOVADotNetAPIManager::deCollectMediaWithMediaId(media->mediaId, replied);
}

// Comments.

void MediaActivityViewController::goComment()
{
    screens::CommunityScreens::CommentListOptions options;
    options.commentType = 0;
    options.mediaId = mediaId_;
    options.titleStr = QStringLiteral("评论");
    std::weak_ptr<MediaActivityViewController> weak =
        std::static_pointer_cast<MediaActivityViewController>(shared_from_this());
    // The comment list holds the screen weakly, and each comment posted there raises this screen's
    // count.
    options.userDoComment = [weak](const std::shared_ptr<QOVACommentData>&) {
        if (auto self = weak.lock())
            self->userDoComment();
    };
    // The list is pushed only if the directory returns a screen.
    if (auto list = screens::directory().community.commentListWithOptions(options))
        pushViewController(list, true);
}

void MediaActivityViewController::userDoComment()
{
    if (!mediaData)
        return;
    ++mediaData->commentCount;
    // Only the comment button is dropped, so its title is rebuilt with the new count. The other
    // cached headers are kept.
    tailCommentView.reset();
    if (auto table = tableView.lock())
        table->reloadData();
}
