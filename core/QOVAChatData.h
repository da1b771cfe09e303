#pragma once

// The conversations and posts of the community: chat messages with the
// order, outfit or goods item they point to; shopkeepers' broadcast posts as
// list rows and in full (a sequence of typed content items: text, outfit,
// goods, picture, vote); votes; broadcast categories; and the messages of the
// feedback conversation with the service team.

#include "core/QOVACommentData.h"
#include "platform/base/object.h"
#include "platform/views/image.h"
#include "platform/views/styled_text.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <variant>

class ExtraImageData;
class QOVACouponsData;
class QOVAGoodsData;
class QOVASuitData;
class QOVAUserData;
class OrderLinkData;
class SuitLinkData;

// One chat message: a comment (commentId the message id, userId the sender,
// content the text, created the time, suitPicUrl with picWidth and
// picHeight the attached picture) with what it points to. It keeps its text
// styled by its sender and the height of its row in the chat.
//
// Reading a message measures it before its picture and card are known:
// whoever completes a message calls loadHeightForContent() again.
class QOVAChatData : public QOVACommentData {
public:
    QOVAChatData() = default;
    explicit QOVAChatData(const QVariantMap& dict);
    // As above; `commentId` becomes the id when the dictionary gives none (0).
    QOVAChatData(const QVariantMap& dict, qint64 commentId);

    // Chat messages live in memory only; the comment's form is all that is
    // written.

    // Equal to messages of this class (or a subclass) with the same commentId.
    bool isEqual(const base::Object& other) const override;

    // Stores the text and always styles it anew: "#999999" for the signed-in
    // user's own messages, "#000000" for others', in the 8-point system font.
    void setContent(const QString& content) override;
    // heightForContent: the text in the 8-point system font within the
    // screen width less 155, times 1.2, plus 10 (10 without text); then the
    // row height into chatCellHeight.
    void loadHeightForContent() override;

    // The message shows a picture: an address of at least 5 characters, or a
    // picture of its own.
    bool hasPicture() const { return suitPicUrl.size() >= 5 || !commentImage.isNull(); }
    // The message shows a card: an outfit, goods item or order it points to.
    bool hasCard() const { return suitLinkData || goodsData || orderLinkData; }

    std::shared_ptr<QOVAGoodsData> goodsData;
    std::shared_ptr<OrderLinkData> orderLinkData; // only with an order id
    std::shared_ptr<SuitLinkData> suitLinkData;
    ui::Image commentImage; // the picture of a message just sent, until the history is read again
    bool shouldShowTime = false; // a time line above the message
    double chatCellHeight = 0;
};

// The row height of a chat message, at least 56 points: the time line, the
// text as styled, the picture at the bubble's width and the card. The chat
// screen's rows have these heights.
double heightForChatData(const QOVAChatData& chat);

// The time lines of a conversation: a message shows its time above it when
// it was written more than kChatTimeLineGap seconds after the last time
// shown above an earlier message; the earliest message always shows one.
// The messages are taken in the order they were written (by id, in
// whatever order the list holds them), so a conversation shows the same
// lines while it is open, messages arriving and sent, as when it is opened
// again. A message whose line came or went is measured again.
inline constexpr qint64 kChatTimeLineGap = 300;
void placeChatTimeLines(const QList<std::shared_ptr<QOVAChatData>>& messages);

// The order a chat message points to.
class OrderLinkData : public base::Object {
public:
    OrderLinkData() = default;
    explicit OrderLinkData(const QVariantMap& dict);

    QString orderId;
    QString link;   // opened instead of the order screens when present
    int status = 0; // the order's status bit
};

// The outfit a chat message points to.
class SuitLinkData : public base::Object {
public:
    SuitLinkData() = default;
    explicit SuitLinkData(const QVariantMap& dict);

    qint64 suitId = 0;
    qint64 userId = 0; // the outfit's owner
};

// A broadcast post as a list row.
class QOVABroadcastData : public base::Object {
public:
    // Rows that are no post: the separator where the posts already seen begin.
    enum BackUpType { Post = 0, SeenSeparator = 100 };

    QOVABroadcastData() = default;
    explicit QOVABroadcastData(const QVariantMap& dict);

    // backUpType is not written.
    QVariantMap outputAsDictionary() const;

    qint64 broadcastID = 0;
    QString image; // the banner picture
    int imageWidth = 0;
    int imageHeight = 0;
    qint64 userID = 0; // the publishing shopkeeper
    int userType = 0;
    bool brandAuth = false;
    QString userName;
    QString avatar;
    bool isFollowed = false; // the signed-in user follows the publisher
    qint64 updateTime = 0;   // publishing time
    int commentCount = 0;
    int readCount = 0;
    QString title;
    int socialShowType = 0; // bits 1 followed, 2 liked, 4 bought from
    QString categoryName;
    int backUpType = Post;
};

class BroadcastVoteData;

// One content item of a full post.
class BroadcastContentData : public base::Object {
public:
    enum Kind { Text = 1, Outfit = 2, Goods = 3, Picture = 4, Vote = 5 };
    using Content = std::variant<std::monostate, QString, std::shared_ptr<QOVASuitData>,
                                 std::shared_ptr<QOVAGoodsData>, std::shared_ptr<ExtraImageData>,
                                 std::shared_ptr<BroadcastVoteData>>;

    int type = 0;
    Content contentData; // by type; std::monostate when the item has no value
};

// One option of a vote.
class VoteOptionData : public base::Object {
public:
    VoteOptionData() = default;
    explicit VoteOptionData(const QVariantMap& dict);

    qint64 optionId = 0;
    QString name;
    int voteCount = 0;
    int percent = 0; // share of all votes, whole percent
};

// A vote inside a post.
class BroadcastVoteData : public base::Object {
public:
    BroadcastVoteData() = default;
    explicit BroadcastVoteData(const QVariantMap& dict);

    // Takes the other vote's id, title, result and options (the same option
    // records); the pick on screen and the animation mark stay.
    void clone(const BroadcastVoteData& other);

    qint64 voteId = 0;
    QString title;
    qint64 voteResult = 0; // the option the signed-in user voted for; 0 not voted
    QList<std::shared_ptr<VoteOptionData>> optionArray;
    qint64 selectVoteOption = 0;        // picked on screen, not yet sent
    bool shouldShowVoteAnimate = false; // the result bars still animate once
};

// A broadcast post in full. Not written, equal only to itself.
class BroadcastData : public base::Object {
public:
    BroadcastData() = default;
    explicit BroadcastData(const QVariantMap& dict);

    qint64 broadcastId = 0;
    std::shared_ptr<QOVAUserData> shopKeeper; // read from the post's own object
    QString title;
    QString brief;
    int publishTime = 0;
    int commentCount = 0;
    QString shareLink;
    QList<std::shared_ptr<QOVACouponsData>> couponsArray;
    // Items with a value, top to bottom.
    QList<std::shared_ptr<BroadcastContentData>> contentArray;
};

// One broadcast category.
class QOVABroadcastCategoryData : public base::Object {
public:
    QOVABroadcastCategoryData() = default;
    explicit QOVABroadcastCategoryData(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    qint64 categoryId = 0;
    QString name;
};

// One message of the feedback conversation with the service team.
class QOVAFeedBackData : public base::Object {
public:
    QOVAFeedBackData() = default;
    explicit QOVAFeedBackData(const QVariantMap& dict);

    // attributedString and commentImage are not written; the written
    // brandAuth is not read back.
    QVariantMap outputAsDictionary() const;

    const QString& content() const { return content_; }
    // Stores the text; a changed text gets a new styled form ("#3F3F3F",
    // links "#0000FF", the 8-point system font).
    void setContent(const QString& content);

    qint64 userId = 0;   // author of the message
    int adminUserId = 0; // the agent who answered; 0 for the user's own
    int createTime = 0;  // seconds since 1970
    QString userAvatar;
    bool brandAuth = false; // the signed-in user's mark on their own messages
    std::shared_ptr<const ui::StyledText> attributedString;
    QString picUrl;
    ui::Image commentImage; // a picture just sent, kept in memory
    float picWidth = 0;  // 100 by 100 when either side is below 10
    float picHeight = 0;
    QString link;

private:
    QString content_;
};
