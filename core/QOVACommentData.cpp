/*
 * Turns a comment's dictionary into a QOVACommentData and back, and builds the record for a
 * comment the signed-in user has just sent. readCommentFields() is the single reader. It calls
 * setContent() and loadHeightForContent() virtually, so each derived record is built empty through
 * ReadLater and then calls the reader from its own constructor body, where its own setContent()
 * applies. setContent() keeps content_ and attributedString in step. heightForContent follows the
 * text only when loadHeightForContent() runs after it. outputAsDictionary() writes the first key
 * of each fallback pair, so a cached comment reads back through the same reader.
 */
#include "core/QOVACommentData.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/base/clock.h"

#include "core/RichTextSupport.h"
#include "core/SignedInUser.h"
#include "core/TextHeight.h"
#include "core/ZNExtended.h"

#include <cmath>

QOVACommentData::QOVACommentData(const QVariantMap& dict)
{
    // Inside a base constructor, virtual calls reach only the base versions, which is why derived
    // records use the ReadLater constructor instead of this one.
    readCommentFields(dict);
}

QOVACommentData::QOVACommentData(const QVariantMap& dict, qint64 fallbackCommentId)
{
    readCommentFields(dict);
    // Only a 0 from the dictionary is replaced; any non-zero id the dictionary gives wins over the
    // fallback.
    if (commentId == 0)
        commentId = fallbackCommentId;
}

void QOVACommentData::readCommentFields(const QVariantMap& dict)
{
    userId = safeLongLongForKey(dict, "userId");
    brandAuth = safeBoolForKey(dict, "brandAuth");
    userAvatar = safeStringForKey(dict, "avatar");
    // Each field accepts two spellings; the first key wins whenever it gives a non-empty value.
    if (userAvatar.isEmpty())
        userAvatar = safeStringForKey(dict, "userAvatar");
    userNickname = safeStringForKey(dict, "username");
    if (userNickname.isEmpty())
        userNickname = safeStringForKey(dict, "userNickname");
    commentId = safeLongLongForKey(dict, "commentId");
    created = safeIntForKey(dict, "created");
    // Three keys are tried in order: a dictionary with only "commentTime": 1700 ends with created
    // 1700, while a non-zero "created" stops the search.
    if (created == 0)
        created = safeIntForKey(dict, "createTime");
    if (created == 0)
        created = safeIntForKey(dict, "commentTime");

    QString text = safeStringForKey(dict, "content");
    if (text.isEmpty())
        text = safeStringForKey(dict, "comment");
    // setContent is virtual, so for a TaobaoGoodsCommentData this stores the text without building
    // a styled form.
    setContent(text);
    // Must come after setContent, because the height is measured from content_.
    loadHeightForContent();

    // A comment without a commenter is nobody's own, also while nobody is signed in.
    isSelf = userId != 0 && userId == signedInUserId();
    userType = safeIntForKey(dict, "userType");
    suitPicUrl = safeStringForKey(dict, "image");
    // Stored raw: a missing size stays 0, and picHeight() and picWidth() then report 7 and 6.
    picHeight_ = float(safeIntForKey(dict, "height"));
    picWidth_ = float(safeIntForKey(dict, "width"));
    commentType = safeIntForKey(dict, "type");
    // param1 and param2 mean different things per commentType; any other type reads neither, and
    // the suit fields stay 0.
    if (commentType == OutfitComment) {
        suitId = safeLongLongForKey(dict, "param2");
        suitUserId = safeLongLongForKey(dict, "param1");
    } else if (commentType == ThemeComment) {
        suitMediaId = safeIntForKey(dict, "param1");
    }
    floor = safeIntForKey(dict, "floor");
}

void QOVACommentData::setContent(const QString& text)
{
    // Compared before storing, so setting the same text again keeps the existing styled form
    // instead of building a new one.
    const bool changed = text != content_;
    content_ = text;
    if (changed)
        attributedString = buildRichText(text, ui::Font::systemFont(8), QStringLiteral("#666666"));
}

void QOVACommentData::loadHeightForContent()
{
    // A text measuring 30 gives 40. The screen width is read on every call, so calling this again
    // after a width change updates the height.
    heightForContent = measureTextHeight(content_, 11, mainScreenWidth() - 90) + 10;
}

double QOVACommentData::heightForWidth(int width) const
{
    return measureTextHeight(content_, 11, width) + 10;
}

float QOVACommentData::picHeight() const
{
    // A stored 0, which is what an absent "height" gives, reads as 7, as does any value up to 0.1.
    return picHeight_ <= 0.1f ? 7.0f : picHeight_;
}

float QOVACommentData::picWidth() const
{
    return picWidth_ <= 0.1f ? 6.0f : picWidth_;
}

QVariantMap QOVACommentData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "commentId", commentId);
    safeSetObject(out, "created", created);
    safeSetObject(out, "content", content_);
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "avatar", userAvatar);
    safeSetObject(out, "username", userNickname);
    safeSetObject(out, "image", suitPicUrl);
    // Written through the accessors, so a comment without a size is cached as height 7 and width 6
    // and reads back with those values.
    safeSetObject(out, "height", picHeight());
    safeSetObject(out, "width", picWidth());
    safeSetObject(out, "type", commentType);
    safeSetObject(out, "brandAuth", brandAuth);
    safeSetObject(out, "userType", userType);
    // Mirrors the reader's commentType branch, so the param keys round-trip.
    if (commentType == OutfitComment) {
        safeSetObject(out, "param2", suitId);
        safeSetObject(out, "param1", suitUserId);
    } else if (commentType == ThemeComment) {
        safeSetObject(out, "param1", suitMediaId);
    }
    safeSetObject(out, "floor", floor);
    return out;
}

bool QOVACommentData::isEqualToCommentData(const QOVACommentData& other) const
{
    // Content is not compared, so two reads of the same comment with edited text count as equal.
    return commentId == other.commentId && userId == other.userId && created == other.created;
}

bool QOVACommentData::isEqual(const base::Object& other) const
{
    // The cast succeeds for this class and any derived class, so a base comment can equal a reply
    // with matching fields, while CommentReplyData::isEqual accepts only replies.
    const auto* comment = dynamic_cast<const QOVACommentData*>(&other);
    return comment && isEqualToCommentData(*comment);
}

TaobaoGoodsCommentData::TaobaoGoodsCommentData(const QVariantMap& dict)
    : QOVACommentData(ReadLater{})
{
    // By this point the derived class is in place, so the reader reaches this class's setContent.
    readCommentFields(dict);
    isFromTaobao = safeBoolForKey(dict, "isFromTaobao");
}

void TaobaoGoodsCommentData::setContent(const QString& text)
{
    // Only content_ changes; attributedString keeps its previous value, which is null for a new
    // record.
    storeContent(text);
}

QVariantMap TaobaoGoodsCommentData::outputAsDictionary() const
{
    QVariantMap out = QOVACommentData::outputAsDictionary();
    safeSetObject(out, "isFromTaobao", isFromTaobao);
    return out;
}

bool TaobaoGoodsCommentData::isEqual(const base::Object& other) const
{
    const auto* comment = dynamic_cast<const TaobaoGoodsCommentData*>(&other);
    return comment && isEqualToCommentData(*comment);
}

CommentReplyData::CommentReplyData(const QVariantMap& dict)
    : QOVACommentData(ReadLater{})
{
    readCommentFields(dict);
    // Without a "replyComment" dictionary, replayComment stays null.
    const std::optional<QVariantMap> quoted = safeDictionaryForKey(dict, "replyComment");
    if (!quoted)
        return;
    // The quoted comment is read as a base record, so its text does get a styled form.
    replayComment = std::make_shared<QOVACommentData>(*quoted);
    // A reply is sent as "回复<name>:<text>"; the quote shows only the text.
    const QString quotedText = replayComment->content();
    if (quotedText.startsWith(QStringLiteral("回复"))) {
        // Only the first colon counts: "回复A:b:c" leaves "b:c". With no ':' the text is kept whole.
        const qsizetype colon = quotedText.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            replayComment->setContent(quotedText.mid(colon + 1));
            // Redone because the quoted record's constructor measured the height on the full text.
            replayComment->loadHeightForContent();
        }
    }
}

bool CommentReplyData::isEqual(const base::Object& other) const
{
    const auto* comment = dynamic_cast<const CommentReplyData*>(&other);
    return comment && isEqualToCommentData(*comment);
}

void QOVACommentData::readAsSentBySignedInUser(const QString& text, const QVariantMap& reply)
{
    // Set directly because the text came from this user; no id comparison is made.
    isSelf = true;
    setContent(text);
    loadHeightForContent();
    // Without user data, the id, name, picture and brand mark keep their previous values, which
    // are zero or empty for a fresh record.
    if (auto user = QOVAGlobalInstance::sharedInstance()->userData()) {
        userId = user->userId;
        userNickname = user->userNickname;
        userAvatar = user->userHeadPicUrl;
        brandAuth = user->brandAuth;
    }
    commentId = safeLongLongForKey(reply, "commentId");
    floor = safeIntForKey(reply, "floor");
    // The service's time, so that the comment reads the same age as the
    // same comment listed by the service; whole seconds, as it keeps them.
    created = safeIntForKey(reply, "created");
    // A 0 from the reply counts as no time sent.
    if (created == 0)
        created = int(std::floor(base::now()));
}

std::shared_ptr<QOVACommentData> QOVACommentData::sentBySignedInUser(const QString& text, const QVariantMap& reply)
{
    // Default-constructed, so no dictionary is read and every field starts at zero.
    auto comment = std::make_shared<QOVACommentData>();
    comment->readAsSentBySignedInUser(text, reply);
    return comment;
}

std::shared_ptr<CommentReplyData> CommentReplyData::sentBySignedInUser(const QString& text, const QVariantMap& reply)
{
    // replayComment stays null, so this reply answers no comment.
    auto comment = std::make_shared<CommentReplyData>();
    comment->readAsSentBySignedInUser(text, reply);
    return comment;
}
