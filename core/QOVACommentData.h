#pragma once

// Comments: on outfits, themes, users' pages and broadcast posts; goods
// reviews taken over from the outside shop; comments on broadcast posts with
// the comment they quote; the chat's common questions.
//
// A comment keeps, besides its data, the styled form of its text (links
// coloured, emoticon names as pictures; see core/RichTextSupport.h) and the
// measured height of its text.

#include "platform/base/object.h"
#include "platform/views/styled_text.h"

#include <QString>
#include <QVariantMap>

#include <memory>

// One comment.
//
// Derived records replace setContent() and loadHeightForContent(); the
// comment part of a derived record is read by readCommentFields() from the
// derived constructor's body, so that their own versions apply while it is
// read (see TaobaoGoodsCommentData).
class QOVACommentData : public base::Object {
public:
    // Every field at zero or absent.
    QOVACommentData() = default;
    explicit QOVACommentData(const QVariantMap& dict);
    // As above; `commentId` becomes the id when the dictionary gives none (0).
    QOVACommentData(const QVariantMap& dict, qint64 commentId);

    // A comment the signed-in user has just sent: its text (with its height
    // worked out), signed with the user's id, name, picture and brand mark,
    // and what the service's reply to the send says of it: "commentId",
    // "floor" and "created", the time the service stored. Its age counts
    // from that time; a reply without one dates it by the app's clock.
    static std::shared_ptr<QOVACommentData> sentBySignedInUser(const QString& text, const QVariantMap& reply);

    // The cache form. isSelf, heightForContent and attributedString are not
    // written: they are made again when the comment is read back.
    virtual QVariantMap outputAsDictionary() const;

    // Equal to comments of the receiver's class (or derived from it) with the
    // same commentId, userId and created.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToCommentData(const QOVACommentData& other) const;

    const QString& content() const { return content_; }
    // Stores the text; a changed text gets a new styled form ("#666666" in
    // the 8-point system font; absent for an empty text).
    virtual void setContent(const QString& content);

    // heightForContent: the text in the 11-point system font within the screen
    // width less 90, plus 10 (10 without text).
    virtual void loadHeightForContent();
    // The same height within the given width, returned instead of stored.
    double heightForWidth(int width) const;

    // The picture's size; a stored value of at most 0.1 reads as 6 by 7.
    float picHeight() const;
    float picWidth() const;
    void setPicHeight(float height) { picHeight_ = height; }
    void setPicWidth(float width) { picWidth_ = width; }

    // What a comment belongs to (commentType).
    enum Target { ThemeComment = 1, OutfitComment = 2 };

    qint64 commentId = 0;
    qint64 userId = 0; // the commenter
    QString userNickname;
    QString userAvatar; // picture address
    int created = 0;    // seconds since 1970
    bool isSelf = false; // written by the signed-in user
    int userType = 0;
    bool brandAuth = false;
    int commentType = 0;
    qint64 suitId = 0;     // the outfit of an outfit comment
    qint64 suitUserId = 0; // that outfit's owner
    int suitMediaId = 0;   // the theme of a theme comment
    QString suitPicUrl;    // the outfit's picture, shown beside an outfit comment
    int floor = 0;         // position number in the thread
    double heightForContent = 0;
    std::shared_ptr<const ui::StyledText> attributedString;

protected:
    // For derived records: constructs with every field at zero and reads nothing.
    struct ReadLater {};
    explicit QOVACommentData(ReadLater) {}
    // Reads the comment part of the dictionary, calling the receiver's own
    // setContent() and loadHeightForContent().
    void readCommentFields(const QVariantMap& dict);
    // Stores the text without making a styled form.
    void storeContent(const QString& content) { content_ = content; }
    // Fills the receiver as sentBySignedInUser() describes.
    void readAsSentBySignedInUser(const QString& text, const QVariantMap& reply);

private:
    QString content_;
    float picHeight_ = 0;
    float picWidth_ = 0;
};

// One goods review of goods the own shop does not sell. Its text gets no
// styled form.
class TaobaoGoodsCommentData : public QOVACommentData {
public:
    TaobaoGoodsCommentData() = default;
    explicit TaobaoGoodsCommentData(const QVariantMap& dict);

    // The comment's dictionary plus "isFromTaobao".
    QVariantMap outputAsDictionary() const override;
    bool isEqual(const base::Object& other) const override;

    // Stores the text only.
    void setContent(const QString& content) override;

    bool isFromTaobao = false; // taken over from the outside shop platform
};

// One comment on a broadcast post, with the comment it answers.
class CommentReplyData : public QOVACommentData {
public:
    CommentReplyData() = default;
    explicit CommentReplyData(const QVariantMap& dict);

    bool isEqual(const base::Object& other) const override;

    // A comment the signed-in user has just sent, as for the base record
    // (QOVACommentData::sentBySignedInUser), answering none.
    static std::shared_ptr<CommentReplyData> sentBySignedInUser(const QString& text, const QVariantMap& reply);

    // The comment answered; absent when none was sent. A quoted text that
    // begins with "回复" loses everything up to and including its first ":"
    // (the name of the one it answered).
    std::shared_ptr<QOVACommentData> replayComment;
};

// One common question offered in the chat. Equal only to itself; never cached.
class CommonQuestion : public base::Object {
public:
    int questionId = 0;
    QString questionDescription;
};
