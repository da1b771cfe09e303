#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

namespace base {
class Object;
}
namespace ui {
class Button;
class Color;
class Image;
class ImageView;
class View;
struct Point;
struct Rect;
struct Size;
}
class DateFormatter;
struct DressDiary;
class QDateTime;
class QOVAGoodsData;
class QOVASuitData;
struct LinkTextAttributes;

// Stateless helpers shared across the app.
class CommonUtils {
public:
    // Notifications and device -------------------------------------------------

    // Posts the named notification with the object (may be absent) on the
    // default notification centre, synchronously on the calling thread.
    static void postNotifyCenterName(const QString& name, const QVariant& object = QVariant());
    // True when the device reports the tablet idiom.
    static bool isDeviceIPad();

    // Goods -----------------------------------------------------------------------

    // The rank of a goods category in lists (skirts before trousers); 7 for a
    // category without a rank.
    static int getSortByCategoryId(int categoryId);

    // Tips and alerts (main thread; through the installed NoticePresenter) -----

    // The short self-hiding tip, 68.5 points from the top unless a top is
    // given, in the view, or in the application window when no view is given.
    // Nothing happens for an empty text or a missing view; a tip asked for
    // while another shows is dropped.
    static void popTipWithMessage(const QString& message);
    static void popTipWithMessage(const QString& message, double top);
    static void popTipWithMessage(const QString& message, const std::shared_ptr<ui::View>& view);
    static void popTipWithMessage(const QString& message, double top, const std::shared_ptr<ui::View>& view);
    // An alert without a title, with the message and one button "确定".
    static void noticeWithMsg(const QString& message);
    static void noticeWithTitleAndMsg(const QString& title, const QString& message);

    static constexpr double kDefaultTipTop = 68.5;

    // Network checks (answer at once, any thread) -------------------------------

    // The service's host is reachable (over the mobile network or Wi-Fi).
    static bool isNetworkAvailable();
    // The local Wi-Fi is reachable.
    static bool isEnableWIFI();
    // The internet in general is reachable.
    static bool isEnable3G();

    // Text checks (any thread) --------------------------------------------------

    // The whole text is an e-mail address: [A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}
    static bool isEmailValidate(const QString& text);
    // The value of the named parameter of a web address: the first "name="
    // (the name may already end with "="), which must start the address or
    // follow "?", "&" or "#", up to the next "&"; percent escapes decoded as
    // UTF-8. Null when absent, misplaced or not decodable; empty when nothing
    // follows.
    static QString getParamValueFromUrl(const QString& url, const QString& paramName);
    // Display length: UTF-16 units below 128 count 1, others 2; the sum halved,
    // rounded down.
    static uint unicodeLengthOfString(const QString& text);
    // The same length in halves, not rounded: UTF-16 units below 128 count 1,
    // others 2 ("abc" is 3, "中" 2). For limits that a Latin letter's half
    // must not slip past.
    static quint64 unicodeHalfLengthOfString(const QString& text);

    // Diagnostics kept for their callers: they do nothing.
    static void reportMemory() {}
    static void reportMemoryWithInfo(const QString&) {}
    static void printFrame(const ui::Rect&) {}

    // Picture addresses ---------------------------------------------------------

    // url + "?imageMogr2/auto-orient/thumbnail/" + W + "/quality/60/format/jpg",
    // W = width x the global adaptive ratio, truncated; "" for an empty url.
    static QString thumbnailUrlString(const QString& url, int width);
    // The same at width 200.
    static QString thumbnailUrlString(const QString& url);
    // url + "?imageMogr2/auto-orient/thumbnail/" + W + "/format/jpg", W for 600.
    static QString bigThumbnailUrlString(const QString& url);
    // The address of a stored picture path: a path of fewer than 5 characters
    // gives no URL; one starting with "http" is taken as it is; any other is
    // put after the image base (the settings' "imageBaseURL", else the
    // built-in base). Backslashes are removed; text that is not a valid URL
    // gives no URL (an empty QUrl).
    static QUrl createImageUrl(const QString& path);
    // The built-in image base: QOVA_IMAGE_URL in the environment, else the
    // service's base address.
    static QString defaultImageBaseUrl();

    // Upload keys (any thread) --------------------------------------------------

    // "suit/<user id>/<SHA-1 of the JPEG 1.0 bytes, 40 lower-case hex>_<their
    // byte length>.jpg", the user id being the settings' "uerId" (0 when none).
    // Null for a null picture.
    static QString sha1FromImageForSuit(const ui::Image& image);
    // The same under "comment/".
    static QString sha1FromImageForComment(const ui::Image& image);

    // JPEG data and files (any thread) ------------------------------------------
    // Qualities are 0...1 (1 best). A ladder encodes at its first quality and,
    // while the result is over the limit, again at the next; the last result
    // stands whatever its size.

    // Length / 1024 strictly greater than the limit.
    static bool isDataOverKbtyes(const QByteArray& data, int limitKB);
    // 1.0, 0.8, 0.5 against 120 KB, unscaled: the bytes of every upload.
    static QByteArray imageDataCompressedWithPrimitiveImage(const ui::Image& image);
    // Scaled by width, then 1.0, 0.8, 0.2 against 30 KB.
    static QByteArray imageDataHighCompressedWithPrimitiveImage(const ui::Image& image);
    // Written to the documents folder under the file name, replacing any
    // earlier file; a failed write is ignored. Scaled by width first:
    // 1.0, 0.8 against 120 KB.
    static void imageToFile(const ui::Image& image, const QString& fileName);
    // 1.0, 0.5, 0.3 against 100 KB (the folder name is not used).
    static void imageCompressedToFile(const ui::Image& image, const QString& fileName);
    static void imageCompressedToFile(const ui::Image& image, const QString& fileName, const QString& folderName);
    // 1.0, 0.5, 0.3, 0.2 against 40 KB.
    static void imageHighCompressedToFile(const ui::Image& image, const QString& fileName);
    // The share thumbnail: the picture itself when its JPEG 1.0 is at most
    // 30 KB, else the picture redrawn at a quarter of each side.
    static ui::Image createThumbnailFromImage(const ui::Image& image);
    // Redrawn 640 points wide (aspect kept), or 320 wide when the height at
    // 640 would be over 960; the result has scale 1.
    static ui::Image imageScaleByWidth(const ui::Image& image);

    // Scaling and drawing (any thread) --------------------------------------------
    // A null picture in gives a null picture out.

    // The picture drawn into exactly that size, scale 1.
    static ui::Image imageWithImage(const ui::Image& image, const ui::Size& size);
    // The size filled with the colour, scale 1; null for an empty size.
    static ui::Image imageFromColor(const ui::Color& color, const ui::Size& size);
    // 1 x 1 of the colour.
    static ui::Image createImageWithColor(const ui::Color& color);
    // 1 x 1 of black at alpha 0.5: the background of pressed buttons.
    static ui::Image buttonHighImage();
    // The part of the picture's pixels inside the rectangle (pixel
    // coordinates, clipped to the picture; the picture's scale kept); null
    // when nothing of the picture is inside.
    static ui::Image getSubImageWithRect(const ui::Rect& rect, const ui::Image& image);
    // The picture redrawn upright. Pictures decoded here are upright already;
    // this is for pixels kept as a camera stored them, with the camera's
    // orientation code: 0 up, 1 down, 2 left, 3 right, 4 up mirrored,
    // 5 down mirrored, 6 left mirrored, 7 right mirrored (2, 3, 6 and 7 are
    // turned a quarter, so their upright size is the stored size swapped).
    // Code 0 and unknown codes give the picture itself; any other gives a
    // new picture of scale 1.
    static ui::Image imageFixOrientation(const ui::Image& image, int orientation);
    // The picture scaled to cover the mask's size (aspect kept, centred) and
    // shown only where the mask is (by its alpha, or by its brightness when
    // it has none); the mask's size at scale 1. Null without picture or mask.
    static ui::Image maskImage(const ui::Image& image, const ui::Image& mask);
    // A silhouette of the picture in the colour (blend mode 22).
    static ui::Image tintImage(const ui::Image& image, const ui::Color& color);
    // The picture's size (at the screen's scale) filled with the colour, then
    // the picture drawn over it with the blend mode, given by the platform's
    // numbers: 0 normal, 1 multiply, 2 screen, 3 overlay, 4 darken, 5 lighten,
    // 6 colour dodge, 7 colour burn, 8 soft light, 9 hard light, 10 difference,
    // 11 exclusion, 16 clear, 17 copy, 18 source in, 19 source out, 20 source
    // atop, 21 destination over, 22 destination in, 23 destination out,
    // 24 destination atop, 25 xor, 27 plus lighter. The others (12-15 hue,
    // saturation, colour, luminosity; 26 plus darker) and unknown numbers
    // draw as normal.
    static ui::Image image(const ui::Image& image, const ui::Color& tintColor, int blendMode);

    // Views and pictures (main thread) ----------------------------------------------

    // The view over its bounds at the screen's scale, transparent where
    // nothing is drawn, from its own values (running animations left out).
    static ui::Image imageFromView(const std::shared_ptr<ui::View>& view);
    // The size the view's own picture takes when fitted whole into the view
    // (the picture argument is not measured); 0 x 0 without a view or a picture.
    static ui::Size frameForImage(const ui::Image& image, const std::shared_ptr<ui::ImageView>& imageView);

    // Bundle pictures by full file name ("a.png", "b@2x.png"), not cached.
    // Their shown size is their size x 320 / 414, divided by 3 more on a
    // system version not above 7.9.

    // Null when the file is absent.
    static ui::Image imageFromFile(const QString& fileName);
    // The picture redrawn at its shown size, scale 1.
    static ui::Image imageScaledFromFile(const QString& fileName);
    // Sets the picture on the view and sizes the view to the shown size
    // (origin kept); returns the picture.
    static ui::Image setImageView(const std::shared_ptr<ui::ImageView>& imageView, const QString& fileName);
    // Sets the picture for the state (ui::ControlState) and centres its shown
    // size in the button by image edge insets (each at least 0); returns the
    // picture.
    static ui::Image setButton(const std::shared_ptr<ui::Button>& button, const QString& fileName, unsigned state);
    // A 303 x 47 picture view with a cell background by kind: 1
    // "singleCellBg.png", 2 "cellUp.png", 3 "cellCenter.png", 4 "cellDown@2x.png"
    // stretched between caps (5, 20, 25, 20), 5 "cellAdvertising.png" with the
    // view 303 x 92; any other kind: no picture.
    static std::shared_ptr<ui::ImageView> setCellBgImageView(int kind);

    // The share card of an outfit diary entry, 320 points wide on light grey:
    // the app's logo ("shareLogo.png"), the picture in a white frame with the
    // style on a dark band across its foot ("风格: %1", none without a style),
    // the text, a dotted separator ("antsLine.png"), the colours as stripes
    // ("搭配色彩:") and the goods tags ("搭配单品: %1", percent escapes
    // removed, commas shown as blanks). Parts without content take no room.
    static ui::Image createSharedImageFromDressDiary(const DressDiary& diary);

    // View animations (main thread) ---------------------------------------------------

    // Zoom feedback with coefficient c on the view's frame (x, y, w, h) at
    // the start: 0.3 s out to (x - c, y - c, w + 2c, h + 2c), 0.2 s in to
    // (x + d, y + d, w - 2d, h - 2d) with d = c / 2.5 truncated, 0.3 s back.
    // The blocked view takes no touches until the last step ends.
    static void imageViewZoom(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& stopInterfaceView,
                              int coefficient);
    // Flies the view in 0.45 s along a curve to the point (its superview's
    // coordinates) while shrinking to 0.6 and fading to 0.5; the view is
    // removed from its superview 0.44 s after the start.
    static void animateWithImageView(const std::shared_ptr<ui::View>& imageView, const ui::Point& endPoint);
    // Fades the view out in 0.5 s, then removes it from its superview.
    static void animatedTransitionsWithView(const std::shared_ptr<ui::View>& view);

    // Dates and times (main thread: they share one formatter) -------------------
    // Times are seconds since 1970, shown in the local time zone.

    // The one date formatter; every operation sets its pattern right before use.
    static DateFormatter& sharedDateFormatter();
    // "M月d日" for a time at least seven days before now; otherwise the
    // distance either way as "%d秒前", "%d分钟前", "%d小时前" or "%d天前",
    // rounded half away from zero.
    static QString dateStringFromDateInterval(qint64 time);
    // When that text for the time next changes as the clock goes on (seconds
    // since 1970, later than now); none once it is the date. For a time
    // ahead of the clock, one unit of the count from now.
    static std::optional<double> dateStringFromDateIntervalChangesAt(qint64 time);
    // The time left until the moment as "%d小时%d分"; null when less than a
    // second is left.
    static QString dateDiffFromNowToInterval(int time);
    static QString dateHHMMStringFromDateInterval(int time);          // "H:mm"
    static QString calenderStringFromDateInterval(int time);          // "MM月dd日"
    static QString calenderHalfPriceStringFromDateInterval(int time); // "MM/dd日"
    static QString dateYYYYHHMMStringFromDateInterval(int time);      // "yyyy.MM.dd"
    static QString dateFullStringFromDateInterval(int time);          // "yyyy-M-d  H:mm"
    static QString getCurrentMMDDString();                            // today, "M-d"
    // Now moved by the local zone's offset from UTC: a UTC date that reads as
    // the local clock.
    static QDateTime getLocalDate();
    // "星期日" ... "星期六".
    static QString getWeekWithDateInterval(int time);
    static QString getCurrentWeekString();
    // Birthdays: 0 is a birthday never given (the service sends it so, and
    // the stored account keeps it), which has no date and no sign; any other
    // time is a day, before 1970 too.
    // The zodiac sign of the birthday ("魔羯", "水瓶", ...); none for 0.
    static QString getAstroWithDateInterval(int time);
    // The sign as a name, "魔羯座"; none for 0.
    static QString getAstroNameWithDateInterval(qint64 time);
    // "yyyy年MM月dd日"; none for 0.
    static QString birthdayStringFromDateInterval(qint64 time);
    // "%d天%02d时%02d分%02d秒", "%02d时%02d分%02d秒", "%02d分%02d秒" or "%02d秒".
    static QString countDownDateStringWithCountDownSeconds(int seconds);

    // Numbers and codes -----------------------------------------------------------

    // Counts in 万 and 亿, digits cut, not rounded ("1.23万", "0.10亿").
    static QString significanceNumString(qint64 count);
    // "5折", "7.5折"; empty without an original price or without a discount.
    static QString discountWithOriginalPrice(float originalPrice, float price);
    // A price in whole yuan, the one rounding of every place that shows whole
    // yuan: to the fen first (a float's 78.4999 is the service's 78.50), then
    // halves up (78.50 → 79, 78.49 → 78, 59.9 → 60). No number counts as 0.
    static qint64 wholeYuan(double price);
    // "￥79": the sign and wholeYuan(price).
    static QString wholeYuanText(double price);
    // The text of one order status bit; empty for anything else.
    static QString getOrderStatusStringWithStatus(int status);
    static QString getCategoryNameByCategoryId(int categoryId);
    static QString getBloodType(int code);
    // The number's integer value with the mask's bits set or cleared.
    static QVariant numberSetBit(const QVariant& number, int mask);
    static QVariant numberClearBit(const QVariant& number, int mask);

    // Colours and link attributes (core/LinkTextAttributes.h) -------------------

    // 0xRRGGBB.
    static ui::Color colorFromNumberHex(quint32 hex);
    // "#RRGGBB" or "0XRRGGBB" (any case, blanks around); anything else is clear.
    static ui::Color colorWithHexString(const QString& text);
    // 0xRRGGBB of a colour; 0 for a pattern.
    static quint32 numberHexFromColor(const ui::Color& color);
    // Equal vertical stripes of the distinct colours (0xRRGGBB numbers), in
    // order of first appearance, rounded and bordered; null without colours.
    static std::shared_ptr<ui::ImageView> getColorViewWithFrame(const ui::Rect& frame, const QVariantList& colorArray);
    // The same for colours that are already distinct, in their order.
    static std::shared_ptr<ui::ImageView> getColorViewWithFrame(const ui::Rect& frame, const QList<quint32>& colorSet);
    static LinkTextAttributes linkAttributesDictionary();
    static LinkTextAttributes activeLinkAttributesDictionary();

    // Like state in lists (main thread) -------------------------------------------

    // Finds the first outfit of this owner and id and sets its like state,
    // counting its likes up or down (never below 0). False when there is no
    // such outfit or its state is already the new one.
    static bool updateCollectStatus(bool collected, qint64 suitId, qint64 userId,
                                    const QList<std::shared_ptr<base::Object>>& suits);
    static bool updateCollectStatus(bool collected, qint64 suitId, qint64 userId,
                                    const QList<std::shared_ptr<QOVASuitData>>& suits);
    // The same for goods by id; the walk stops, answering false, at the first
    // entry that is not a goods record.
    static bool updateCollectStatus(bool collected, qint64 goodsId, const QList<std::shared_ptr<base::Object>>& goods);
    static bool updateCollectStatus(bool collected, qint64 goodsId, const QList<std::shared_ptr<QOVAGoodsData>>& goods);
};
