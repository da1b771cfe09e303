#pragma once

// The demo shop: the service methods answered from the service's own
// database (catalogue, outfits, cart, addresses, orders, accounts, likes and
// comments) instead of the book of recorded replies. Methods it does not
// model are left to the reply book.

#include "data_generator.h"
#include "form_reader.h"
#include "store.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace demo {

// Where "order.pay" gets its payment data: the sandbox payment provider
// fills this in, and calls Shop::markPaid() when a payment succeeds there.
class PaymentProvider {
public:
    virtual ~PaymentProvider() = default;
    // A new payment of the order for the amount (in fen) by the kind the app
    // chose ("paymentType" as sent): the fields merged into "order.pay"'s
    // data. Runs inside the shop's write transaction. An order already paid
    // gets no new payment (`alreadyPaid`).
    virtual QJsonObject issue(const QString& orderId, qint64 amountFen, const QString& title, const QString& payType,
                              bool* alreadyPaid) = 0;
};

class ReplyBook;
class Shop;

// Order states as the app reads them (the orders' "status").
namespace OrderStatus {
enum : int { Unpaid = 1, Paid = 2, Shipped = 4, Received = 8, Finished = 16, Cancelled = 32, Refunded = 64, Reviewed = 128 };
} // namespace OrderStatus

// One request to a modelled method.
struct ShopRequest {
    const Fields& fields;
    qint64 userId = 0; // 0: nobody signed in
    qint64 now = 0;
    QString text(const char* name) const { return fields.value(QString::fromLatin1(name)); }
    qint64 number(const char* name, qint64 fallback = 0) const;
};

using ShopMethod = std::function<QJsonObject(Shop& shop, const ShopRequest& request)>;

class Shop {
public:
    struct Options {
        QString dataFolder; // empty: in memory
        bool reset = false;
        quint64 seed = 20261212;
        // Demo minutes between the steps of a paid order (paid → shipped → each
        // shipping step); 0 moves an order one step on every request.
        int clockMinutes = 30;
        // The seconds since 1970 (tests pin it); unset: the system clock.
        std::function<qint64()> now;
    };

    Shop();
    ~Shop();
    // Opens the store and fills it on first start. False with `error`.
    bool open(const Options& options, QString* error);
    // "http://127.0.0.1:PORT/": the start of every address the replies name.
    void setBaseUrl(const QString& base) { base_ = base; }
    QString baseUrl() const { return base_; }
    void setPaymentProvider(std::shared_ptr<PaymentProvider> provider) { payments_ = std::move(provider); }
    PaymentProvider* paymentProvider() const { return payments_.get(); }

    // The whole reply of a modelled method ({"result":..,"msg":..,"data":..}),
    // or nothing when the method is not modelled.
    std::optional<QJsonObject> answer(const QString& method, const Fields& fields);
    bool models(const QString& method) const { return methods_.contains(method); }

    // The shop's own web pages (an order's refund page, "/web/refund", the
    // coupon code exchange, "/web/coupon/exchange", a coupon's claim,
    // "/web/coupon/claim", a shop's page, "/web/shop/<id>"): false for
    // other paths. `client` is the address the request came from (the
    // exchange limits wrong codes by it).
    bool answerPage(const QString& verb, const QString& path, const Fields& fields, QByteArray* body, QByteArray* contentType,
                    int* status, const QString& client = QString());
    static QStringList modelledMethods();

    // The reply book's answer of a method the shop completes (the start-up
    // reply gets the cart's count).
    void setRecordedReplies(std::function<QJsonObject(const QString& method, const Fields& fields)> recorded)
    {
        recorded_ = std::move(recorded);
    }
    QJsonObject recordedReply(const QString& method, const Fields& fields) const
    {
        return recorded_ ? recorded_(method, fields) : QJsonObject();
    }
    // The reply book's answer as it would send it, a page after the last with
    // its lists emptied (for requests the shop leaves to the recorded
    // replies); without it, recordedReply().
    void setRecordedPages(std::function<QJsonObject(const QString& method, const Fields& fields)> pages)
    {
        recordedPages_ = std::move(pages);
    }
    QJsonObject recordedPage(const QString& method, const Fields& fields) const
    {
        return recordedPages_ ? recordedPages_(method, fields) : recordedReply(method, fields);
    }

    // Keeps each person the recorded replies name (an object with a
    // "userId" and a name) whose id the shop has not given, so that every
    // person an answer names can be opened and followed. Run at every start.
    void addRecordedPeople(const ReplyBook& replies);

    // Marks the unpaid order paid by a payment of `amountFen` (inside the
    // caller's transaction), after the order clock has cancelled what lapsed:
    // true once, false when the order is unknown, no longer unpaid, or costs
    // another amount.
    bool markPaid(const QString& orderId, qint64 amountFen);

    // Moves paid orders on by the demo clock; push notices it made go to
    // takePushes().
    void runClock();
    // A push notice (compact JSON) for the devices of one account (0: for
    // any device that asks). Those not yet taken are kept up to
    // kMaxPushesPerAccount for each account, its oldest dropped first.
    struct Push {
        qint64 userId = 0;
        QByteArray payload;
    };
    static constexpr int kMaxPushesPerAccount = 100;
    QList<Push> takePushes();
    void addPush(qint64 userId, const QJsonObject& push);
    // A device (its push token, named by "user.setDevice" or "user.init")
    // belongs to the session that named it: the account it is tied to while
    // that session lasts, or 0 (signed out, the password changed, the
    // account merged into another, the session expired, or never named).
    qint64 deviceOwner(const QString& token);
    // The push tokens of the account's devices whose sessions last, the
    // longest tied first.
    QStringList devicesOf(qint64 userId);
    // A poll of the device's pushes: its owner as deviceOwner() says, the
    // device seen now (kept to the hour, so that a poll seldom writes).
    qint64 devicePolled(const QString& token);
    // A device nobody polled (nor named again) for this long on the shop's
    // clock is dropped, with the pushes kept for it: a week, long enough
    // for a phone left off over a few days, whose start-up names it again.
    static constexpr qint64 kIdleDeviceSeconds = 7 * 86400;
    // Drops the devices idle that long and those whose session ended.
    void dropIdleDevices();

    Store& store() { return store_; }
    // Pictures uploaded to the service (their path, "/img/..."), kept in the
    // database: only bytes that decode as a picture. A path that holds other
    // bytes keeps them, and the new ones go to a path of their own (see
    // pathForOtherBytes()). The path the picture is kept under, or nothing
    // with the refusal to answer (no picture, or the bound of kept pictures
    // reached).
    std::optional<QString> keepUpload(const QString& path, const QByteArray& data, QString* refusal = nullptr);
    // An uploaded picture's bytes and the type read from them.
    std::optional<std::pair<QByteArray, QByteArray>> upload(const QString& path);
    qint64 now() const;
    int clockMinutes() const { return options_.clockMinutes; }
    const GeneratedCounts& generated() const { return generated_; }
    qint64 generationMilliseconds() const { return generationMs_; }

    // Picture and page addresses of the records.
    // A goods' picture draws the garment as the goods is named (its check,
    // its square toe: the look of the named word, read from the goods).
    QString goodsPicture(const QString& garment, const QString& colourName, qint64 goodsId, int view = 0);
    QString suitPicture(const QString& look, qint64 suitId) const;
    // The pixel size an outfit's picture has.
    static QSize suitPictureSize(const QString& look);
    // A person's picture: the one they uploaded, else one drawn for them.
    QString avatar(qint64 userId);
    QString card(const QString& style, const QString& text, const QString& id) const;

private:
    bool addLaterData(QString* error);

    Store store_;
    Options options_;
    QString base_;
    QHash<QString, ShopMethod> methods_;
    std::shared_ptr<PaymentProvider> payments_;
    std::function<QJsonObject(const QString&, const Fields&)> recorded_;
    std::function<QJsonObject(const QString&, const Fields&)> recordedPages_;
    QList<Push> pushes_;
    GeneratedCounts generated_;
    qint64 generationMs_ = 0;
};

// The methods of each area, added to the table.
void addCatalogueMethods(QHash<QString, ShopMethod>& methods);
void addCartMethods(QHash<QString, ShopMethod>& methods);
void addOrderMethods(QHash<QString, ShopMethod>& methods);
void addAccountMethods(QHash<QString, ShopMethod>& methods);
void addListMethods(QHash<QString, ShopMethod>& methods);
void addSuitMethods(QHash<QString, ShopMethod>& methods);
void addFigureMethods(QHash<QString, ShopMethod>& methods);
void addNightMarketMethods(QHash<QString, ShopMethod>& methods);
void addShakeMethods(QHash<QString, ShopMethod>& methods);
void addPeopleMethods(QHash<QString, ShopMethod>& methods);
void addBrowseMethods(QHash<QString, ShopMethod>& methods);
// The follows of the generated people, made once from the seed and day of
// the data set; every count of fans and followed people is then theirs.
bool addFollows(Store& store, quint64 seed, qint64 made, QString* error);
// The outfit activities (with the generated outfits entered in them) and
// the men's brand groups, made once from the seed and day of the data set.
bool addBrowseData(Store& store, quint64 seed, qint64 made, QString* error);
// The night markets of the data set, made once from its seed and day.
bool addNightMarkets(Store& store, quint64 seed, qint64 made, QString* error);
// The shop owners' pages (kind, scores, introduction), their broadcasts and
// coupons, made once from the seed and day of the data set.
bool addShopPages(Store& store, quint64 seed, qint64 made, QString* error);
// A shop owner's page added to the public profile of "user.getUserInfo"
// (nothing for anyone else).
void addShopPage(Shop& shop, qint64 shopId, QJsonObject& profile);
// A shop's service rating, the one its page and its goods' pages show: the
// stars (0 while the shop has no rating yet, its page's good rate being 0)
// and how its service compares with its peers, in percent (both 0 for no
// shop).
struct ShopServiceRating {
    int servicePoint = 0;
    double serviceDelta = 0;
};
ShopServiceRating shopServiceRating(Shop& shop, qint64 shopId);
// The recommended outfits and goods over a shop's lists (page 1 only; empty
// for anyone who is not a shop).
QJsonObject shopRecommendedSuits(Shop& shop, const ShopRequest& request, qint64 shopId);
QJsonObject shopRecommendedGoods(Shop& shop, const ShopRequest& request, qint64 shopId);
// The tile over the outfit lists that leads to the running outfit activities
// (empty while none runs).
QJsonObject activityAdvertisement(Shop& shop, qint64 now);
// The figure types with a picture of an outfit dressed for each ("bodyOutfit").
QJsonObject figureOutfits(Shop& shop);
// The table of uploaded pictures (made when missing).
void createUploadTable(Store& store);
// The last non-empty file part of the request under the name, or null.
const FilePart* sentPicture(const ShopRequest& request, const QString& part);
// A picture sent with a request, kept as an upload under "img/u/<sha1>.jpg"
// (the path below the service's address) with its pixel size; nothing with
// the refusal to answer when it cannot be read or no more pictures are kept.
// Runs a write of its own: call it before the method's write.
struct KeptPicture {
    QString path;
    QSize size;
};
std::optional<KeptPicture> keepPicture(Shop& shop, const FilePart& file, QString* refusal);
// An outfit's look made from an uploaded picture: its path and size.
bool isUploadLook(const QString& look);
QString uploadLookPath(const QString& look);
QSize uploadLookSize(const QString& look);
bool markOrderPaid(Shop& shop, const QString& orderId, qint64 amountFen, qint64 now);
// A coupon a user holds (amounts in fen; shop 0: the platform's), or one the
// checkout offers.
inline constexpr qint64 kFirstHeldCouponId = 100001;
struct HeldCoupon {
    qint64 id = 0, shopId = 0, reach = 0, off = 0;
};
// The user's unused coupons valid at `now`, and those the order (when named)
// already took; a user of 0 gives only the order's.
QList<HeldCoupon> heldCoupons(Shop& shop, qint64 userId, qint64 now, const QString& orderId);
// Inside the order's write: the user's coupons among `taken` are used by the
// order, those it took before and no longer takes are freed
// (freeHeldCoupons).
void useHeldCoupons(Shop& shop, const QString& orderId, const QList<qint64>& taken);
// Inside a write: coupons orders took that no order takes any more (the
// order lapsed, or was priced again without them) go back to their holders
// unused; but one of a kind given once a person is dropped where its holder
// holds another of its kind (unused, run out, or taken by an order), so that
// nothing that frees a coupon leaves a person two.
void freeHeldCoupons(Shop& shop, const QList<qint64>& couponIds);
// Inside a write: the coupon leaves the unpaid order that took it, the order
// is priced again without it (a payment issued for the old price is no
// longer taken) and the coupon is freed (freeHeldCoupons).
void takeCouponOffOrder(Shop& shop, const QString& orderId, qint64 couponId);
// Inside a write: a coupon given to the user, valid from `starts` to `ends`
// (amounts in fen; shop 0: the platform's); its id among the held coupons.
qint64 giveCoupon(Shop& shop, qint64 userId, qint64 definitionId, qint64 shopId, qint64 reach, qint64 off, qint64 starts, qint64 ends,
                  qint64 now);
// How many unused coupons the user holds that have not run out.
int validCouponCount(Shop& shop, qint64 userId, qint64 now);
// The shake's prizes are held under these definitions (the base + the day's
// draw, 1 to kShakeDraws): won again on other days, a person may hold
// several of each. Every other coupon (a shop's or a night market's claimed,
// a code's, the sale notice's, the demo account's) is given once a person
// for its definition, a used one counting.
inline constexpr qint64 kShakePrizeDefinitionBase = 7300;
inline constexpr int kShakeDraws = 4;
bool isOncePerPersonCoupon(qint64 definitionId);
// Whether the user holds a coupon of the definition, used, unused or run
// out (other than the coupon `besides`).
bool holdsCoupon(Shop& shop, qint64 userId, qint64 definitionId, qint64 besides = 0);
// Inside the merge's write (after the orders moved): the coupons of `from`
// become `into`'s, but of a coupon given once a person the account keeps
// one, decided as freeHeldCoupons decides: the one a paid order took, else
// one an unpaid order took (its own first), else its own unused one. Those
// paid orders took all stay (they are what the orders were paid with); one
// an unpaid order took that goes leaves the order (takeCouponOffOrder).
void mergeHeldCoupons(Shop& shop, qint64 from, qint64 into);
// The demo account's coupons, given once.
bool addDemoCoupons(Shop& shop, qint64 now, QString* error);
// People, their tags, talents and the logging methods; coupons and claims.
void addMemberMethods(QHash<QString, ShopMethod>& methods);
void addCouponMethods(QHash<QString, ShopMethod>& methods);
bool isMemberPublicMethod(const QString& method);
// A person the recorded replies named: what their recorded profile says that
// the shop does not count itself, added to the shop's record of them.
void mergeRecordedProfile(Shop& shop, qint64 userId, QJsonObject& profile);
// The apps "user.getLinks" recommends, each with a page of its own ("/apps/<n>").
inline constexpr int kRecommendedApps = 12;
struct RecommendedApp {
    QString name, reason;
};
RecommendedApp recommendedApp(int n);
// A short page of the service: the title (text) over its paragraphs (markup).
QByteArray smallPage(const QString& title, const QStringList& paragraphs);
// The shop's small pages that notices, banners, help rows and the coupon
// screens name: a sale ("/web/sale/<n>"), the help ("/web/help"), the coupon
// rules and exchange, a recommended app; none for any other path.
std::optional<QByteArray> promotionPage(const QString& path);
// A shop's own page ("/web/shop/<id>"), false for anyone else.
bool answerShopOwnPage(Shop& shop, const QString& path, QByteArray* body, int* status);
// The members' and coupons' data added after the set was made (the demo
// account's coupons); run at every start.
bool addMemberData(Shop& shop, quint64 seed, qint64 made, QString* error);
// The community: comments on broadcasts, themes and people's pages, votes,
// theme collections, the broadcasts themselves; the chats, feedback and
// notices with their read state and settings.
// The assistant: the official sender of notices, the first chat of every
// user and the voice of the feedback answers.
inline constexpr qint64 kAssistantId = 1000000001;
// The service line that one's own page and an order's detail give.
void addServiceLine(QJsonObject& out);
void addCommunityMethods(QHash<QString, ShopMethod>& methods);
void addMessageMethods(QHash<QString, ShopMethod>& methods);
// The community's data added after the set was made (the broadcasts' readers'
// comments and votes, the assistant); run at every start, made once.
bool addCommunityData(Shop& shop, quint64 seed, qint64 made, QString* error);
// What a theme's detail shows of its community: its comments as the comment
// list counts them, how many users collected it, and whether the user did.
int themeCommentCount(Shop& shop, qint64 mediaId);
// Whether `from` follows `to`.
bool followsUser(Shop& shop, qint64 from, qint64 to);
// The likes a person's (or a shop's) outfits received: what their pages and
// cards say they received ("goodCount").
int likesReceived(Shop& shop, qint64 userId);
// The posts on a person's page ("user.getCommentList"), as its list counts them.
int pageCommentCount(Shop& shop, qint64 userId);
int themeCollectorCount(Shop& shop, qint64 mediaId);
bool themeCollected(Shop& shop, qint64 userId, qint64 mediaId);
// The themes and runway shows (with their brands and looks), made once from
// the seed and day of the data set; run at every start.
bool addThemes(Shop& shop, quint64 seed, qint64 made, QString* error);
// How many themes of the theme list were published after `since` up to `now`.
int newThemeCount(Shop& shop, qint64 since, qint64 now);
// Whether the id is a runway look's. The looks share the outfits' ids (their
// likes and comments are kept under them), and outfit methods never write
// one.
bool isRunwayLook(Shop& shop, qint64 id);
// A runway brand of the shop: the facts of its record (city, year founded,
// founder, designer) put in the profile in place of any others, those the
// record lacks taken out. False, and nothing changed, for anyone else.
bool answerRunwayBrandFacts(qint64 userId, QJsonObject& profile);
// The themes and runway methods; added after the outfit methods, whose like
// and comment it answers for runway looks (handing every other outfit on).
void addThemeMethods(QHash<QString, ShopMethod>& methods);
// Marks the followed-users feed read up to `now` (its first page was shown).
void markFollowedFeedRead(Shop& shop, qint64 userId, qint64 now);
// The user the session belongs to (it must name `userId` and not have
// expired), or 0.
qint64 sessionUser(Shop& shop, const QString& session, qint64 userId, qint64 now);
// A new session of the user (write it inside the caller's transaction), and
// the user's own account as the sign-in replies carry it with the session.
QString openSession(Shop& shop, qint64 userId, qint64 now);
QJsonObject accountReply(Shop& shop, qint64 userId, const QString& session);
// `bytes` random bytes from the system's generator, as lowercase hex (for
// sessions, salts and tokens).
QString randomHex(int bytes);
bool isPublicMethod(const QString& method);
void runOrderClock(Shop& shop, qint64 now);
// Dates the shipping steps of orders shipped before each step was kept with
// its time (once each, at start).
bool keepShippingStepTimes(Shop& shop, qint64 now, QString* error);
// Once a database (recorded in its "meta"): the made-up comments and
// reviews an earlier version dated before what they were written on (an
// outfit, a theme, a broadcast, a person's page, goods) move after it in
// their order, those on something not out yet go, and none is left ahead of
// now. What users wrote keeps its time; only a row an earlier version moved
// comes back: a review of an order to when the order was reviewed, one
// ahead of now to now.
bool keepCommentTimesTrue(Shop& shop, qint64 now, QString* error);
// Inside the caller's write: the orders left unpaid for a day are cancelled,
// their pieces back in stock and the buyer's coupons they took free again.
void cancelLapsedOrders(Shop& shop, qint64 now);
bool answerRefundPage(Shop& shop, const QString& verb, const Fields& fields, qint64 now, QByteArray* body, int* status);
// The user's page for exchanging a coupon code ("/web/coupon/exchange"): its
// address names the user by a token of the user's own (made on first use,
// outside a write), as an order's refund page names its order.
QString exchangePageAddress(Shop& shop, qint64 userId);
// Inside the caller's write, when every session of the account has ended:
// the address of its exchange page no longer opens it (the next one the
// account is given has a new token).
void renewExchangePage(Shop& shop, qint64 userId);
// The user's page of claiming one of a shop's coupons ("/web/coupon/claim"),
// which a benefit theme's coupon opens: its address names the user and the
// coupon, signed with the token of the user's coupon pages (the token itself
// stays off the address). Nobody's (userId 0) opens a page that asks to sign in.
QString couponClaimAddress(Shop& shop, qint64 userId, qint64 definitionId);
// The claim page: GET claims the coupon as the shop's page does (once a
// person; a coupon held already is told as held) and tells the outcome; a
// wrong signature (another user, a token renewed) claims nothing (403).
bool answerCouponClaimPage(Shop& shop, const QString& verb, const Fields& fields, qint64 now, QByteArray* body, int* status);
// The exchange page: GET shows the code field, POST exchanges the code
// ("code") for its coupon, once an account; a wrong, used or expired code is
// told on the page and changes nothing. Wrong codes are counted over a
// minute for the account, for the client address the request came from
// (`client`) and for the whole shop: past a few for the account or about
// one a second for an address, every code of that account or address waits
// out the minute (429), a right one too, so that one machine checks about a
// code a second at most however many accounts it makes; past ten a second
// for the shop, so does every code of an account or address that sent a
// wrong one within the minute, while one that sent none is still checked.
bool answerExchangePage(Shop& shop, const QString& verb, const Fields& fields, const QString& client, qint64 now, QByteArray* body,
                        int* status);
// The demo coupon codes, for the shop's coupons (once the shop pages are
// made), and the notice that hands one out.
bool addCouponCodes(Shop& shop, qint64 made, QString* error);
inline constexpr char16_t kCodeNotice[] = u"送你一个兑换码 QOVA20：在“我的优惠券”里点“我要兑换新的优惠券”，换一张满199减20的店铺券";

} // namespace demo
