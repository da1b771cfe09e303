/*
 * Builds chat, broadcast and feedback records from service dictionaries with the safe*ForKey
 * readers, and writes some of them back with safeSetObject. Chat messages also carry layout state:
 * setContent styles the text by whether the sender is the signed-in user, loadHeightForContent and
 * heightForChatData derive row heights from the screen width, and placeChatTimeLines picks which
 * messages show a time line and measures again only the ones whose line changed. A full broadcast
 * post turns its numbered content items into a typed variant and drops any item whose value is
 * missing or empty. A feedback message restyles its text only when that text changes.
 */
#include "core/QOVAChatData.h"

#include "core/KeyedList.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "core/RecordSupport.h"
#include "core/RichTextSupport.h"
#include "core/TextHeight.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Shared by setContent, loadHeightForContent and heightForChatData, so the styled text and its
// measured height use the same font size.
constexpr double kChatFontSize = 8;

// The signed-in user's profile, as the global state holds it (any thread).
std::shared_ptr<QOVAUserData> signedInProfile()
{
    // May be null while no user is signed in, so each caller checks the pointer before comparing
    // user ids.
    return QOVAGlobalInstance::sharedInstance()->userData();
}

} // namespace

// QOVAChatData ------------------------------------------------------------------------

QOVAChatData::QOVAChatData(const QVariantMap& dict)
    : QOVACommentData(ReadLater{})
{
    // The comment fields are read first, then the picture, goods, order and suit; the picture is
    // taken only when "image" is a dictionary, and its integer width and height become floats.
    readCommentFields(dict);
    if (const auto picture = safeDictionaryForKey(dict, "image")) {
        suitPicUrl = safeStringForKey(*picture, "url");
        setPicWidth(float(safeIntForKey(*picture, "width")));
        setPicHeight(float(safeIntForKey(*picture, "height")));
    }
    goodsData = readRecordIfPresent<QOVAGoodsData>(dict, "goods");
    // An order without an orderId leaves orderLinkData null, so hasCard() does not count it as a
    // card.
    if (const auto order = safeDictionaryForKey(dict, "order"); order && !safeStringForKey(*order, "orderId").isEmpty())
        orderLinkData = std::make_shared<OrderLinkData>(*order);
    suitLinkData = readRecordIfPresent<SuitLinkData>(dict, "suit");
}

QOVAChatData::QOVAChatData(const QVariantMap& dict, qint64 fallbackCommentId)
    : QOVAChatData(dict)
{
    // Only a missing or zero id is replaced: a dictionary without commentId and a fallback of 42
    // gives id 42.
    if (commentId == 0)
        commentId = fallbackCommentId;
}

bool QOVAChatData::isEqual(const base::Object& other) const
{
    // The dynamic_cast lets a subclass compare equal by id, while an object of any unrelated class
    // is never equal.
    const auto* chat = dynamic_cast<const QOVAChatData*>(&other);
    return chat && chat->commentId == commentId;
}

void QOVAChatData::setContent(const QString& text)
{
    // The text is restyled on every call, even when it has not changed; the colour depends on
    // whether the sender is the signed-in user.
    storeContent(text);
    const auto me = signedInProfile();
    const bool own = me && me->userId == userId;
    attributedString = buildRichText(text, ui::Font::systemFont(kChatFontSize),
                                     own ? QStringLiteral("#999999") : QStringLiteral("#000000"));
}

void QOVAChatData::loadHeightForContent()
{
    // On a 375-point screen the text width is 220; a text 30 points high gives 30 * 1.2 + 10 = 46.
    heightForContent = measureTextHeight(content(), kChatFontSize, mainScreenWidth() - 155) * 1.2 + 10;
    // heightForChatData measures the text again by itself and does not read heightForContent.
    chatCellHeight = heightForChatData(*this);
}

double heightForChatData(const QOVAChatData& chat)
{
    const double screenWidth = mainScreenWidth();
    const bool hasText = !chat.content().isEmpty();
    double height = chat.shouldShowTime ? 36 : 0;
    if (hasText) {
        // The text as the row's label lays it out: its styled form, else the plain text in the same font.
        const double textWidth = screenWidth - 155;
        // The styled form is preferred because the row label draws that form, so the row height
        // follows what is shown.
        const double textHeight = chat.attributedString ? chat.attributedString->sizeThatFits(textWidth).height
                                                        : measureTextHeight(chat.content(), kChatFontSize, textWidth);
        height += textHeight + 20;
    }
    if (chat.hasPicture()) {
        // The picture is scaled to the bubble width while keeping its aspect ratio: on a 375-point
        // screen it is 248 wide, so a 400 by 300 picture adds 186.
        height += (screenWidth - 127) * chat.picHeight() / chat.picWidth();
        if (hasText)
            height -= 5;
    }
    if (chat.hasCard()) {
        height += 30;
        if (hasText && chat.suitPicUrl.size() < 5)
            height -= 5;
    }
    // A message with no time line and 18 points of text reaches 38, below 40, so it gets 56; a
    // message with a time line and 30 points of text gives 36 + 50 + 16 = 102.
    return height < 40 ? 56 : height + 16;
}

void placeChatTimeLines(const QList<std::shared_ptr<QOVAChatData>>& messages)
{
    // Collects raw pointers and skips null entries, so the caller's list keeps its own order while
    // the messages are sorted by id here.
    QList<QOVAChatData*> written;
    written.reserve(messages.size());
    for (const auto& message : messages)
        if (message)
            written.append(message.get());
    // A stable sort keeps messages with equal ids in their list order, so the outcome does not
    // change from one call to the next.
    std::stable_sort(written.begin(), written.end(),
                     [](const QOVAChatData* a, const QOVAChatData* b) { return a->commentId < b->commentId; });
    std::optional<qint64> lastShown;
    for (QOVAChatData* message : written) {
        // (Either way: a clock that was set back does not hide the time.)
        const bool show = !lastShown || std::llabs(qint64(message->created) - *lastShown) > kChatTimeLineGap;
        if (show)
            lastShown = message->created;
        // Only a message whose line appears or disappears is measured again, which keeps repeated
        // calls cheap.
        if (show != message->shouldShowTime) {
            message->shouldShowTime = show;
            message->chatCellHeight = heightForChatData(*message);
        }
    }
}

OrderLinkData::OrderLinkData(const QVariantMap& dict)
    : orderId(safeStringForKey(dict, "orderId"))
    , link(safeStringForKey(dict, "link"))
    , status(safeIntForKey(dict, "status"))
{
}

SuitLinkData::SuitLinkData(const QVariantMap& dict)
    : suitId(safeLongLongForKey(dict, "suitId"))
    , userId(safeLongLongForKey(dict, "userId"))
{
}

// Broadcast posts ------------------------------------------------------------------------

QOVABroadcastData::QOVABroadcastData(const QVariantMap& dict)
{
    // A missing or non-dictionary "banner" becomes an empty map, so the picture fields keep their
    // defaults.
    broadcastID = safeLongLongForKey(dict, "broadcastId");
    const QVariantMap banner = safeDictionaryForKey(dict, "banner").value_or(QVariantMap());
    image = safeStringForKey(banner, "image");
    imageWidth = safeIntForKey(banner, "width");
    imageHeight = safeIntForKey(banner, "height");
    userID = safeLongLongForKey(dict, "userId");
    userType = safeIntForKey(dict, "userType");
    brandAuth = safeBoolForKey(dict, "brandAuth");
    userName = safeStringForKey(dict, "username");
    avatar = safeStringForKey(dict, "avatar");
    isFollowed = safeBoolForKey(dict, "isFollowed");
    updateTime = safeLongLongForKey(dict, "publishTime");
    commentCount = safeIntForKey(dict, "commentCount");
    readCount = safeIntForKey(dict, "readCount");
    title = safeStringForKey(dict, "title");
    socialShowType = safeIntForKey(dict, "socialShowType");
    categoryName = safeStringForKey(dict, "categoryName");
}

QVariantMap QOVABroadcastData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "broadcastId", broadcastID);
    safeSetObject(out, "userId", userID);
    safeSetObject(out, "userType", userType);
    safeSetObject(out, "brandAuth", brandAuth);
    safeSetObject(out, "username", userName);
    safeSetObject(out, "avatar", avatar);
    safeSetObject(out, "isFollowed", isFollowed);
    safeSetObject(out, "publishTime", updateTime);
    safeSetObject(out, "commentCount", commentCount);
    safeSetObject(out, "readCount", readCount);
    safeSetObject(out, "title", title);
    safeSetObject(out, "categoryName", categoryName);
    // The banner fields are nested under "banner" again, the same shape the constructor reads.
    QVariantMap banner;
    safeSetObject(banner, "image", image);
    safeSetObject(banner, "width", imageWidth);
    safeSetObject(banner, "height", imageHeight);
    safeSetObject(out, "banner", banner);
    safeSetObject(out, "socialShowType", socialShowType);
    return out;
}

VoteOptionData::VoteOptionData(const QVariantMap& dict)
    : optionId(safeLongLongForKey(dict, "optionId"))
    , name(safeStringForKey(dict, "name"))
    , voteCount(safeIntForKey(dict, "voteCount"))
    , percent(safeIntForKey(dict, "percent"))
{
}

BroadcastVoteData::BroadcastVoteData(const QVariantMap& dict)
    : voteId(safeLongLongForKey(dict, "voteId"))
    , title(safeStringForKey(dict, "title"))
    , voteResult(safeLongLongForKey(dict, "isVoted"))
    , optionArray(readKeyedList<VoteOptionData>(dict, "options"))
{
}

void BroadcastVoteData::clone(const BroadcastVoteData& other)
{
    voteId = other.voteId;
    title = other.title;
    voteResult = other.voteResult;
    optionArray = other.optionArray;
}

BroadcastData::BroadcastData(const QVariantMap& dict)
    : broadcastId(safeLongLongForKey(dict, "broadcastId"))
    , shopKeeper(std::make_shared<QOVAUserData>(dict))
    , title(safeStringForKey(dict, "title"))
    , brief(safeStringForKey(dict, "brief"))
    , publishTime(safeIntForKey(dict, "publishTime"))
    , commentCount(safeIntForKey(dict, "commentCount"))
    , shareLink(safeStringForKey(dict, "shareLink"))
    , couponsArray(readKeyedList<QOVACouponsData>(dict, "coupons"))
{
    const QVariantMap items = safeDictionaryForKey(dict, "content").value_or(QVariantMap());
    // Items are taken in ascending numeric order of their keys; an entry that is not a dictionary
    // is skipped.
    for (const QString& key : sortedKeysAscendingArray(items)) {
        const std::optional<QVariantMap> item = safeDictionaryForKey(items, key);
        if (!item)
            continue;
        auto entry = std::make_shared<BroadcastContentData>();
        entry->type = safeIntForKey(*item, "type");
        const std::optional<QVariantMap> value = safeDictionaryForKey(*item, "value");
        switch (entry->type) {
        case BroadcastContentData::Text:
            // A text item reads "value" as a string rather than as a dictionary; a null string
            // leaves the item empty.
            if (const QString text = safeStringForKey(*item, "value"); !text.isNull())
                entry->contentData = text;
            break;
        case BroadcastContentData::Outfit:
            if (value) {
                auto outfit = std::make_shared<QOVASuitData>(*value);
                // An outfit, goods item or vote with id 0, or a picture with an empty address, is
                // treated as having no value.
                if (outfit->suitId != 0)
                    entry->contentData = outfit;
            }
            break;
        case BroadcastContentData::Goods:
            if (value) {
                auto goods = std::make_shared<QOVAGoodsData>(*value);
                if (goods->goodsId != 0)
                    entry->contentData = goods;
            }
            break;
        case BroadcastContentData::Picture:
            if (value) {
                auto picture = std::make_shared<ExtraImageData>(*value);
                if (!picture->imageUrl.isEmpty())
                    entry->contentData = picture;
            }
            break;
        case BroadcastContentData::Vote:
            if (value) {
                auto vote = std::make_shared<BroadcastVoteData>(*value);
                if (vote->voteId != 0)
                    entry->contentData = vote;
            }
            break;
        default:
            break;
        }
        // Items that are still empty are dropped here, including items of any unknown type.
        if (!std::holds_alternative<std::monostate>(entry->contentData))
            contentArray.append(entry);
    }
}

QOVABroadcastCategoryData::QOVABroadcastCategoryData(const QVariantMap& dict)
    : categoryId(safeLongLongForKey(dict, "categoryId"))
    , name(safeStringForKey(dict, "name"))
{
}

QVariantMap QOVABroadcastCategoryData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "categoryId", categoryId);
    safeSetObject(out, "name", name);
    return out;
}

// Feedback -------------------------------------------------------------------------------

QOVAFeedBackData::QOVAFeedBackData(const QVariantMap& dict)
{
    // The content goes through setContent so that the styled form is built together with the text.
    userId = safeLongLongForKey(dict, "userId");
    adminUserId = safeIntForKey(dict, "adminUserId");
    createTime = safeIntForKey(dict, "createTime");
    setContent(safeStringForKey(dict, "content"));
    userAvatar = safeStringForKey(dict, "userAvatar");
    const auto me = signedInProfile();
    // brandAuth is taken from the signed-in profile only when that user wrote the message; it is
    // false for every other author.
    brandAuth = me && me->userId == userId ? me->brandAuth : false;
    picUrl = safeStringForKey(dict, "image");
    picWidth = float(safeFloatForKey(dict, "width"));
    picHeight = float(safeFloatForKey(dict, "height"));
    // If either side is below 10, both sides are replaced: 8 by 200 becomes 100 by 100.
    if (picWidth < 10.0f || picHeight < 10.0f) {
        picWidth = 100.0f;
        picHeight = 100.0f;
    }
    link = safeStringForKey(dict, "link");
}

void QOVAFeedBackData::setContent(const QString& text)
{
    // A null text and an empty text count as different, so switching between them still restyles;
    // an identical text skips the styling work.
    if (text == content_ && text.isNull() == content_.isNull())
        return;
    content_ = text;
    attributedString = buildRichText(text, ui::Font::systemFont(8), QStringLiteral("#3F3F3F"), QStringLiteral("#0000FF"));
}

QVariantMap QOVAFeedBackData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "adminUserId", adminUserId);
    safeSetObject(out, "createTime", createTime);
    safeSetObject(out, "userAvatar", userAvatar);
    safeSetObject(out, "brandAuth", brandAuth);
    // Only the plain text is written; the styled form is rebuilt from it when the record is read
    // back.
    safeSetObject(out, "content", content_);
    safeSetObject(out, "image", picUrl);
    safeSetObject(out, "width", picWidth);
    safeSetObject(out, "height", picHeight);
    safeSetObject(out, "link", link);
    return out;
}
