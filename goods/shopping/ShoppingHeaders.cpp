// The shopping tab's section headers (a day of either list, its tag link, the
// end note) and the advertisement banner above the daily picks, with the
// taps on them and the rush tip.

#include "goods/shopping/ShoppingViewController.h"

#include "goods/GoodsSeams.h"
#include "goods/shopping/ShoppingTabParts.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVABannerData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "platform/base/clock.h"
#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/styled_text.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace shoppingtab {

// Teal is used for the day header's corner and top hairline; blue is used for its texts, its
// separator and the tag link.
const ui::Color kHeaderTeal = ui::Color::rgb255(35, 210, 231);
const ui::Color kHeaderBlue = ui::Color::rgb255(71, 197, 220);
// Holds the time of the last successful banner fetch, which applyBannerRule reads.
const QString kBannerUpdatedKey = QStringLiteral("SHOPPING_BANNER_LAST_UPDATED");
// Holds the advCreateTime of the banner the user closed; requestAdvData skips any ad with the same
// value.
const QString kClosedAdvKey = QStringLiteral("LAST_SHOPPING_ADV_ID");

// Half a point on screens of scale 2 or more, which is one pixel at scale 2; a full point
// otherwise.
double hairline() { return device::info().scale >= 2 ? 0.5 : 1; }

std::shared_ptr<ui::Label> plainLabel(const QString& text, double size, const ui::Color& color)
{
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    // The label is sized to fit its text, so callers only need to place it by origin or centre.
    label->setSize(label->sizeThatFits({1000, 100}));
    return label;
}

} // namespace shoppingtab

using namespace shoppingtab;

// Headers -----------------------------------------------------------------------------------------------

QString ShoppingViewController::dayOfMonth(const QString& calendarText)
{
    // Takes two characters from index 3 of the calendar text; a shorter text yields fewer
    // characters or none.
    return calendarText.mid(3, 2);
}

QString ShoppingViewController::shortDayText(const QString& text)
{
    constexpr int kLimit = 20;
    if (text.size() <= kLimit)
        return text;
    // Example: a 25-unit text whose 20th unit starts a two-unit character is cut to 19 units, not
    // 20.
    int cut = kLimit;
    // A character of two units is kept whole or left out whole.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

QString ShoppingViewController::tagInLinkText(const QString& text)
{
    // Lazily captures the text between the first two '#' marks: "更多#abc#" gives "abc". With no
    // pair it gives an empty string, which tagTapedAction ignores.
    static const QRegularExpression tag(QStringLiteral("#(.+?)#"));
    const QRegularExpressionMatch match = tag.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::shared_ptr<ui::View> ShoppingViewController::dailyDayHeader(int dayIndex)
{
    const double W = screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 40}});
    header->setBackgroundColor(ui::Color::white(250 / 255.0));
    const auto days = dailyDays();
    // A day out of range gets a blank 40-high header, the same height heightForHeaderInSection
    // gives a missing day.
    if (dayIndex < 0 || dayIndex >= days.size())
        return header;
    const auto day = days.at(dayIndex);

    auto corner = std::make_shared<TriangleView>(ui::Rect{{0, 0}, {20, 20}});
    corner->setType(2);
    corner->setTriangleColor(kHeaderTeal);
    header->addSubview(corner);
    auto top = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, hairline()}});
    top->setBackgroundColor(kHeaderTeal);
    header->addSubview(top);
    // Days after the first get a blue line laid over the teal hairline at their top.
    if (dayIndex > 0) {
        auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 0.5}});
        line->setBackgroundColor(kHeaderBlue);
        header->addSubview(line);
    }

    // Day of month, month, weekday; the publish time in the middle.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(day->timestamp);
    auto dayLabel = plainLabel(dayOfMonth(CommonUtils::calenderStringFromDateInterval(day->timestamp)), 15, kHeaderBlue);
    dayLabel->setOrigin({22, 10});
    header->addSubview(dayLabel);
    auto monthLabel = plainLabel(QStringLiteral("/%1月").arg(when.date().month()), 10, kHeaderBlue);
    // The month sits right after the day, with its bottom one point above the day's bottom. The
    // weekday follows four points further on, and the publish time is centred on the day's line.
    monthLabel->setOrigin({dayLabel->right() + 1, dayLabel->bottom() - monthLabel->height() - 1});
    header->addSubview(monthLabel);
    auto weekLabel = plainLabel(CommonUtils::getWeekWithDateInterval(day->timestamp), 10, kHeaderBlue);
    weekLabel->setOrigin({monthLabel->right() + 4, monthLabel->top()});
    header->addSubview(weekLabel);
    auto timeLabel = plainLabel(QStringLiteral("%1发布").arg(CommonUtils::dateHHMMStringFromDateInterval(day->timestamp)), 15, kHeaderBlue);
    timeLabel->setCenter({W / 2, dayLabel->center().y});
    header->addSubview(timeLabel);

    // y tracks the height so far: 40, or 70 with a description, then the banner plus a gap of 10.
    // heightForHeaderInSection repeats this same sum.
    double y = 40;
    if (!day->dailyDescription.isEmpty()) {
        auto text = std::make_shared<ui::Label>(ui::Rect{{22, 40}, {W - 44, 20}});
        text->setText(shortDayText(day->dailyDescription));
        text->setFont(ui::Font::systemFont(14));
        text->setTextColor(ui::Color::white(0.6));
        text->setBackgroundColor(ui::Color::clear());
        header->addSubview(text);
        y = 70;
    }
    if (day->bannerData && !day->bannerData->imageUrl.isEmpty()) {
        // The banner is full width at the image's own aspect: width 375 with a 640 × 320 image
        // gives 187.5, and y grows by 187 + 10.
        const double h = W * day->bannerData->imageHeight / day->bannerData->imageWidth;
        auto banner = std::make_shared<QOVAImageView>(ui::Rect{{0, y}, {W, h}});
        banner->setContentMode(ui::ContentMode::ScaleAspectFill);
        banner->setClipsToBounds(true);
        banner->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(day->bannerData->imageUrl));
        // The tag carries the day index to the tap handler. The closure holds the screen weakly so
        // the header doesn't keep it alive, and groupBannerTapped checks the index again.
        banner->setTag(dayIndex);
        banner->setUserInteractionEnabled(true);
        std::weak_ptr<ShoppingViewController> weak = self();
        banner->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            auto screen = weak.lock();
            auto picture = tap.view();
            if (screen && picture)
                screen->groupBannerTapped(picture->tag());
        }));
        header->addSubview(banner);
        y += int(h) + 10;
    }
    header->setHeight(y);
    return header;
}

std::shared_ptr<ui::View> ShoppingViewController::tagLinkView(int dayIndex)
{
    const double W = screenWidth();
    const auto days = dailyDays();
    const auto day = dayIndex >= 0 && dayIndex < days.size() ? days.at(dayIndex) : nullptr;
    // The holder is zero high when there is no tag, matching the 0 that heightForHeaderInSection
    // gives that section.
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, day && !day->dailyTag.isEmpty() ? 40.0 : 0.0}});
    holder->setBackgroundColor(ui::Color::clear());
    if (!day || day->dailyTag.isEmpty())
        return holder;
    // The arrow sits 8 points in from the right and is centred vertically: (40 - 13) / 2 = 13.5.
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{W - 8 - 8, (40 - 13) / 2.0}, {8, 13}});
    arrow->setImage(ui::Image::named(QStringLiteral("blueArrow@2x.png")));
    holder->addSubview(arrow);
    const QString text = QStringLiteral("更多#%1#").arg(day->dailyTag);
    // The width is estimated at 14 points per UTF-16 unit for the 14-point font. A four-unit tag
    // makes the text 8 units, so 112 points, right-aligned 5 points left of the arrow.
    const double width = 14.0 * text.size();
    auto label = std::make_shared<ui::Label>(ui::Rect{{arrow->left() - 5 - width, 0}, {width, 40}});
    label->setText(text);
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(kHeaderBlue);
    label->setTextAlignment(ui::TextAlignment::Right);
    label->setBackgroundColor(ui::Color::clear());
    label->setUserInteractionEnabled(true);
    std::weak_ptr<ShoppingViewController> weak = self();
    std::weak_ptr<ui::Label> weakLabel = label;
    // The label is held weakly because it owns the recognizer that owns this closure. A tap hands
    // over the whole text, and tagTapedAction pulls out the tag.
    label->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, weakLabel](ui::GestureRecognizer&) {
        auto screen = weak.lock();
        auto l = weakLabel.lock();
        if (screen && l)
            screen->tagTapedAction(l->text());
    }));
    holder->addSubview(label);
    return holder;
}

std::shared_ptr<ui::View> ShoppingViewController::halfPriceDayHeader(int dayIndex)
{
    const double W = screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 45}});
    header->setBackgroundColor(ui::Color::clear());
    const auto days = halfPriceDays();
    // A zero timestamp leaves the 45-high header blank, the same as a day out of range.
    if (dayIndex < 0 || dayIndex >= days.size() || days.at(dayIndex)->timestamp == 0)
        return header;
    const auto day = days.at(dayIndex);
    QString text = CommonUtils::calenderHalfPriceStringFromDateInterval(int(day->timestamp));
    if (!day->groupTitle.isEmpty())
        text = QStringLiteral("%1  %2").arg(text, day->groupTitle);
    // The first two characters are drawn at 11 points and the rest at 15, all in teal. Both parts
    // are HTML-escaped, so the text can't be read as markup.
    const QString html = QStringLiteral("<p style='font-size:15pt;color:rgb(35, 210, 231)'><span style='font-size:11pt'>%1</span>%2</p>")
                             .arg(text.left(2).toHtmlEscaped(), text.mid(2).toHtmlEscaped());
    auto label = std::make_shared<ui::Label>();
    label->setStyledText(ui::StyledText(html));
    label->setBackgroundColor(ui::Color::clear());
    const ui::Size size = label->sizeThatFits({W, 45});
    // The label is centred both ways in the 45-high header.
    label->setFrame({{(W - size.width) / 2, (45 - size.height) / 2}, size});
    header->addSubview(label);
    const ui::Image line = ui::Image::named(QStringLiteral("lineWithDot.png"));
    // Lines run from each edge to 10 points short of the label at y 22, with widths floored at 0
    // when the label is nearly as wide as the screen. The left line is turned half a round so the
    // same image faces the other way.
    auto leftLine = std::make_shared<ui::ImageView>(ui::Rect{{0, 22}, {std::max(0.0, label->left() - 10), 1}});
    leftLine->setImage(line);
    leftLine->setContentMode(ui::ContentMode::ScaleToFill);
    leftLine->setTransform(ui::Transform::rotation(M_PI));
    header->addSubview(leftLine);
    auto rightLine = std::make_shared<ui::ImageView>(ui::Rect{{label->right() + 10, 22}, {std::max(0.0, W - label->right() - 10), 1}});
    rightLine->setImage(line);
    rightLine->setContentMode(ui::ContentMode::ScaleToFill);
    header->addSubview(rightLine);
    return header;
}

std::shared_ptr<ui::View> ShoppingViewController::endNoteView()
{
    const double W = screenWidth();
    // The note is 30 high, the height heightForHeaderInSection gives the last half-price section
    // once the list has ended.
    auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 30}});
    holder->setBackgroundColor(ui::Color::clear());
    auto label = plainLabel(kEndNote, 10, ui::Color::white(0.2));
    label->setCenter({W / 2, 15});
    holder->addSubview(label);
    const ui::Image shadow = ui::Image::named(QStringLiteral("shadowLine@2x.png"));
    // The shadow lines are 30 wide and sit 10 points clear of the label on each side.
    auto leftLine = std::make_shared<ui::ImageView>(ui::Rect{{label->left() - 40, 15}, {30, 1}});
    leftLine->setImage(shadow);
    holder->addSubview(leftLine);
    auto rightLine = std::make_shared<ui::ImageView>(ui::Rect{{label->right() + 10, 15}, {30, 1}});
    rightLine->setImage(shadow);
    holder->addSubview(rightLine);
    return holder;
}

// Banner ---------------------------------------------------------------------------------------------------

std::shared_ptr<ui::View> ShoppingViewController::bannerHeaderView()
{
    // The banner is built once and kept in headerViewInNew until switchToList, getAdvSuccess,
    // closeAdv or a memory warning drops it.
    if (headerViewInNew)
        return headerViewInNew;
    const double W = screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 0}});
    header->setBackgroundColor(ui::Color::clear());
    // The banner exists only on the daily list when the ad has an image; otherwise the header is
    // zero high and section 0 takes no room.
    if (currentDataSourceType_ == DailyList && advData && !advData->advImage.isEmpty()) {
        auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {W, 70}});
        picture->setBackgroundColor(ui::Color::white());
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->layer().setShadowOffset({0, 2});
        picture->layer().setShadowRadius(1);
        picture->layer().setShadowOpacity(0.6);
        picture->layer().setShadowColor(ui::Color::rgb255(20, 19, 19, 0.34));
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(advData->advImage, 640));
        header->addSubview(picture);
        // Ten points in from the right edge on every width, clear of the
        // banner's text in its middle.
        auto close = std::make_shared<ui::Button>(ui::Rect{{W - 40, 20}, {30, 30}});
        close->setImage(ui::Image::named(QStringLiteral("advClose.png")), ui::ControlStates::Normal);
        std::weak_ptr<ShoppingViewController> weak = self();
        close->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->closeAdv();
        });
        header->addSubview(close);
        auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->headerBannerTap();
        });
        // Touches still reach the table. shouldReceiveTouch keeps a touch on the close button from
        // also counting as a banner tap.
        tap->setCancelsTouchesInView(false);
        tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
        header->addGestureRecognizer(tap);
        // The header is two points taller than the 70-high picture.
        header->setHeight(72);
    }
    headerViewInNew = header;
    return header;
}

void ShoppingViewController::applyBannerRule()
{
    // With no ad in memory, a fetch always follows. Otherwise a fetch happens only when the stored
    // fetch time plus kBannerRefreshInterval has passed; if not, the held ad is shown again
    // through getAdvSuccess.
    if (!advData) {
        requestAdvData();
        return;
    }
    const qint64 updated = base::UserDefaults::standard().integerForKey(kBannerUpdatedKey);
    if (double(updated + qint64(kBannerRefreshInterval)) < base::now())
        requestAdvData();
    else
        getAdvSuccess(advData);
}

void ShoppingViewController::requestAdvData()
{
    std::weak_ptr<ShoppingViewController> weak = self();
    QOVADotNetAPIManager::getAdvertisementInShoppingWithBlock(
        [weak](const QList<std::shared_ptr<QOVAExpressData>>& ads, const DotNetError& error) {
            // On an error only a tip is shown. The fetch time isn't stored, so the next
            // applyBannerRule asks again.
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            // The fetch time is stored before the screen is checked, so a fetch still counts as
            // done even when its screen is gone or its reply is empty.
            auto& defaults = base::UserDefaults::standard();
            defaults.setInteger(kBannerUpdatedKey, qint64(base::now()));
            defaults.synchronize();
            auto screen = weak.lock();
            if (!screen || ads.isEmpty() || !ads.first())
                return;
            const auto ad = ads.first();
            // Only the first ad is used, and not when it has no image or is the one the user
            // closed.
            if (ad->advImage.isEmpty() || ad->advCreateTime == defaults.integerForKey(kClosedAdvKey))
                return;
            screen->advData = ad;
            screen->getAdvSuccess(ad);
        });
}

void ShoppingViewController::getAdvSuccess(const std::shared_ptr<QOVAExpressData>& ad)
{
    if (!ad || ad->advImage.isEmpty())
        return;
    // Drops the built banner so section 0 is made again with the ad; an ad without an image
    // changes nothing.
    headerViewInNew.reset();
    if (auto table = tableView.lock())
        reloadTable(*table);
}

void ShoppingViewController::headerBannerTap()
{
    if (!advData || advData->advLink.isEmpty())
        return;
    // A copy is kept because closeAdv below resets advData.
    const auto ad = advData;
    screens::directory().appShell.openAppLink(ad->advLink, false, false);
    QOVADotNetAPIManager::clickOnAdvertisementWithId(ad->mediaId, 2);
    if (ad->shouldCloseWhenTapped)
        closeAdv();
}

void ShoppingViewController::closeAdv()
{
    if (advData) {
        auto& defaults = base::UserDefaults::standard();
        // The value is remembered so requestAdvData won't show this ad again.
        defaults.setInteger(kClosedAdvKey, advData->advCreateTime);
        defaults.synchronize();
    }
    // With advData gone, the rebuilt section 0 is empty and zero high.
    advData.reset();
    headerViewInNew.reset();
    if (auto table = tableView.lock())
        reloadTable(*table);
}

void ShoppingViewController::groupBannerTapped(int dayIndex)
{
    const auto days = dailyDays();
    // The index came from the banner's tag when the header was built, so it is checked against the
    // current days.
    if (dayIndex < 0 || dayIndex >= days.size())
        return;
    const auto day = days.at(dayIndex);
    if (day->bannerData)
        screens::directory().appShell.openAppLink(day->bannerData->link, false, false);
    // The statistic is sent even when the day has no banner data to open.
    QOVADotNetAPIManager::clickStatisticsWithType(115, day->timestamp, 0, {});
}

void ShoppingViewController::tagTapedAction(const QString& linkText)
{
    const QString tag = tagInLinkText(linkText);
    if (tag.isEmpty())
        return;
    // If the directory returns a null page, nothing is pushed.
    if (auto list = screens::directory().goods.shoppingList(QVariantMap(), tag, QString(), false)) {
        list->hidesBottomBarWhenPushed = true;
        pushViewController(list, true);
    }
}

void ShoppingViewController::updateRushTip()
{
    if (!grouponTip)
        return;
    const auto* global = QOVAGlobalInstance::sharedInstance();
    const qint64 now = qint64(base::now());
    const qint64 entered = base::UserDefaults::standard().integerForKey(kTipEnteredKey);
    // The tip shows only while now lies strictly inside the rush window and the last visit to the
    // half-price list, stored by showHotGoods, lies outside it. Example: with a window of 1000 to
    // 2000 and now at 1500, a visit at 900 shows the tip and one at 1200 hides it.
    const bool inWindow = global->rushTipStartTime < now && now < global->rushTipEndTime;
    const bool notEnteredInWindow = entered <= global->rushTipStartTime || entered >= global->rushTipEndTime;
    grouponTip->setHidden(!(inWindow && notEnteredInWindow));
}

bool ShoppingViewController::implements(ui::GestureRecognizerDelegate::Op op) const
{
    using Op = ui::GestureRecognizerDelegate::Op;
    return op == Op::ShouldReceiveTouch || op == Op::ShouldRecognizeSimultaneously;
}

bool ShoppingViewController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch)
{
    auto view = touch.view();
    // A touch on a button or label is not given to the recognizer, so the banner's close button
    // doesn't also fire the banner tap.
    return !(std::dynamic_pointer_cast<ui::Button>(view) || std::dynamic_pointer_cast<ui::Label>(view));
}

bool ShoppingViewController::shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer& other)
{
    // Runs alongside any recognizer that has begun; otherwise it runs only once both swipe
    // recognizers have left the possible state.
    if (other.state() == ui::GestureState::Began)
        return true;
    return recognizerR && recognizerL && recognizerR->state() != ui::GestureState::Possible &&
           recognizerL->state() != ui::GestureState::Possible;
}
