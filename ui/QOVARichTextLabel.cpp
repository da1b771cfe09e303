/*
 * Turns user text into styled text and shows it with tappable links. The static path escapes the
 * text, puts a blank before Chinese text that follows other text, and finds web addresses. It
 * replaces bracketed emoticon codes with pictures from a table read on first use, wraps everything
 * in one HTML paragraph and hands it to StyledText. The label keeps that styled text and draws it.
 * In layoutSubviews it lays a transparent button over each link line and each linked picture, and
 * taps go to linkHandler or the app's link router.
 */
#include "ui/QOVARichTextLabel.h"

#include "ui/ScreenDirectory.h"

#include "core/RichTextSupport.h"
#include "core/ZNExtended.h"
#include "platform/base/link_detector.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"

#include <QPainter>

#include <mutex>

namespace {

// Link buttons smaller than this in either direction still take touches within this many points
// around their centre.
constexpr double kMinimumHitSide = 25;

// Text as HTML character data or attribute value: nothing in it is markup.
void appendEscaped(QString& out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        case u'\n': out += QLatin1String("<br />"); break;
        default: out += c;
        }
    }
}

QString escaped(QStringView text)
{
    QString out;
    appendEscaped(out, text);
    return out;
}

QString emoticonPicture(const QVariantMap* table, const QString& name)
{
    if (!table)
        return QString();
    // Each table entry is itself a map whose pic string is the image source. A missing name or
    // entry gives an empty string, and the code then stays as text.
    const auto entry = safeDictionaryForKey(*table, name);
    return entry ? safeStringForKey(*entry, QStringLiteral("pic")) : QString();
}

// Emoticon codes of a piece of text without links become pictures; every
// other character is appended as text.
void appendWithEmoticons(QString& out, const QString& piece, const QVariantMap* table)
{
    const qsizetype n = piece.size();
    qsizetype i = 0;
    while (i < n) {
        // Scans from each '[' to the next ']'. If the table holds smile, 'a[[smile]b' emits 'a',
        // then the extra '[' as text, then the smile picture, then 'b'. An unknown code stays as
        // '[code]'. An unclosed '[abc' stays as '[abc' and ends the scan.
        const qsizetype open = piece.indexOf(u'[', i);
        if (open < 0) {
            appendEscaped(out, QStringView(piece).mid(i));
            break;
        }
        appendEscaped(out, QStringView(piece).mid(i, open - i));
        i = open + 1;
        const qsizetype close = piece.indexOf(u']', i);
        QString candidate = close < 0 ? piece.mid(i) : piece.mid(i, close - i);
        // "[[name]": the brackets before the last are text.
        const QStringList parts = candidate.split(u'[');
        for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
            out += u'[';
            appendEscaped(out, parts.at(k));
        }
        candidate = parts.last();
        const QString picture = emoticonPicture(table, candidate);
        if (!picture.isEmpty()) {
            // The picture's address is escaped like the text, so a quote in it cannot end the
            // attribute.
            out += QLatin1String("<img style=\"vertical-align:text-bottom;width:12px;height:12px;\"  src='");
            appendEscaped(out, picture);
            out += QLatin1String("' />");
        } else {
            out += u'[';
            appendEscaped(out, candidate);
            if (close >= 0)
                out += u']';
        }
        i = close < 0 ? n : close + 1;
    }
}

struct EmotionTable {
    // Guards loaded and table, because getEmotions and useEmotions may run on any thread.
    std::mutex mutex;
    bool loaded = false;
    std::shared_ptr<const QVariantMap> table;
};

EmotionTable& emotionTable()
{
    // A function-local static is built once, on the first call, even when calls come in
    // concurrently.
    static EmotionTable table;
    return table;
}

} // namespace

QOVARichTextLinkButton::QOVARichTextLinkButton(const ui::Rect& frame) : ui::Button(frame) {}

bool QOVARichTextLinkButton::pointInside(ui::Point point, const ui::Event* event) const
{
    const ui::Rect b = bounds();
    // The hit area is the larger of the bounds and minimumHitSize, centred on the bounds: a 10×8
    // button with a 25×25 minimum accepts points up to 12.5 from its centre. Points outside that
    // area still go to the base test.
    const double w = std::max(b.size.width, minimumHitSize.width);
    const double h = std::max(b.size.height, minimumHitSize.height);
    const double cx = b.origin.x + b.size.width / 2;
    const double cy = b.origin.y + b.size.height / 2;
    if (point.x >= cx - w / 2 && point.x < cx + w / 2 && point.y >= cy - h / 2 && point.y < cy + h / 2)
        return true;
    return ui::Button::pointInside(point, event);
}

QOVARichTextLabel::QOVARichTextLabel() : QOVARichTextLabel(ui::Rect{}) {}

QOVARichTextLabel::QOVARichTextLabel(const ui::Rect& frame) : ui::View(frame) {}

void QOVARichTextLabel::setText(const QString& text)
{
    // The converter returns null for empty text, which clears the label.
    setWithAttributedString(createAttributedStringFromString(text, font, textColorStr), text);
}

void QOVARichTextLabel::setWithAttributedString(const std::shared_ptr<const ui::StyledText>& styled,
                                                const QString& text)
{
    originText = text;
    attributed_ = styled;
    // The old buttons cover the old text's links, so they go at once; layoutSubviews makes the new
    // ones.
    removeLinkButtons();
    setNeedsLayout();
    setNeedsDisplay();
}

void QOVARichTextLabel::setNumberOfLines(int lines)
{
    numberOfLines_ = lines;
    setNeedsLayout();
    setNeedsDisplay();
}

std::vector<std::shared_ptr<QOVARichTextLinkButton>> QOVARichTextLabel::linkButtons() const
{
    std::vector<std::shared_ptr<QOVARichTextLinkButton>> buttons;
    // Only weak references are kept, so a button that nothing holds any more is skipped.
    for (const auto& weak : buttons_)
        if (auto button = weak.lock())
            buttons.push_back(std::move(button));
    return buttons;
}

void QOVARichTextLabel::removeLinkButtons()
{
    for (const auto& weak : buttons_)
        if (auto button = weak.lock())
            button->removeFromSuperview();
    buttons_.clear();
    // Clearing the key makes the next layoutSubviews build buttons even when the size and the text
    // are unchanged.
    buttonsKey_.reset();
}

void QOVARichTextLabel::linkPushed(QOVARichTextLinkButton& button)
{
    if (linkHandler) {
        linkHandler(button.URL);
        return;
    }
    screens::directory().appShell.openAppLink(button.URL, false, false);
}

ui::Size QOVARichTextLabel::sizeThatFits(ui::Size size) const
{
    if (!attributed_)
        return {0, 0};
    // A width of 0 or less means the label's current width.
    return attributed_->sizeThatFits(size.width > 0 ? size.width : width(), numberOfLines_);
}

ui::Size QOVARichTextLabel::intrinsicContentSize() const
{
    return sizeThatFits({width(), 0});
}

void QOVARichTextLabel::layoutSubviews()
{
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // Buttons are made again only when what they cover changed.
    const ButtonsKey key{attributed_.get(), w, h, numberOfLines_};
    // The key compares the styled text by address, so setting the same shared text again at the
    // same size keeps the existing buttons.
    if (buttonsKey_ && *buttonsKey_ == key)
        return;
    removeLinkButtons();
    buttonsKey_ = key;
    if (!attributed_)
        return;
    // Buttons hold the label weakly, so the buttons themselves do not keep the label alive.
    auto weakSelf = std::weak_ptr<View>(weak_from_this());
    int guid = 0;
    auto addButton = [&](const ui::Rect& rect, const QString& url, int id) {
        // Lines beyond what the label shows get no button.
        if (h > 0 && rect.origin.y + rect.size.height > h + 0.5)
            return;
        auto button = std::make_shared<QOVARichTextLinkButton>(rect);
        button->URL = url;
        button->GUID = id;
        button->minimumHitSize = {kMinimumHitSide, kMinimumHitSide};
        ui::StyledText::DrawOptions pressed;
        pressed.highlightLinks = true;
        // The pressed look is a picture of the link's own glyphs drawn highlighted, cut from the
        // styled text at this rect.
        button->setImage(attributed_->imageOfRect(rect, w, 2, pressed), ui::ControlStates::Highlighted);
        button->addAction(ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control& control) {
            if (auto self = std::static_pointer_cast<QOVARichTextLabel>(weakSelf.lock()))
                self->linkPushed(static_cast<QOVARichTextLinkButton&>(control));
        });
        addSubview(button);
        buttons_.push_back(button);
    };
    // A link that wraps has one rect per line, and all of its buttons share one GUID. Linked
    // pictures continue the numbering with one GUID each.
    for (const auto& link : attributed_->links(w)) {
        for (const auto& rect : link.rects)
            addButton(rect, link.href, guid);
        ++guid;
    }
    // A picture inside a link is a button as a whole.
    for (const auto& attachment : attributed_->attachments(w)) {
        if (!attachment.href.isEmpty())
            addButton(attachment.rect, attachment.href, guid++);
    }
}

void QOVARichTextLabel::draw(QPainter& painter, const ui::Rect& rect)
{
    View::draw(painter, rect);
    // Text is drawn over the base background; numberOfLines_ limits the drawn lines just as it
    // limits sizeThatFits.
    if (attributed_)
        attributed_->draw(painter, bounds(), {}, numberOfLines_);
}

QString QOVARichTextLabel::createHTMLStrWithLink(const QString& link, const QString& linkColor)
{
    const QString color = linkColor.isEmpty() ? QStringLiteral("#EF717F") : linkColor;
    // The address serves as both href and visible text and is escaped for both. The colour is
    // escaped too, so it cannot break out of the style attribute.
    return QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:none;\">%1</a>")
        .arg(escaped(link), escaped(color));
}

QString QOVARichTextLabel::insertEmojiBlankWithString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    bool previousChineseOrBracket = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // Code units from 0x4E01 to 0x9FFE count as Chinese. A blank goes before the first unit of
        // a run when something other than a bracket precedes it: 'abc中文' becomes 'abc 中文', while
        // '[中' and a leading '中' get no blank.
        if (unit >= 0x4E01 && unit <= 0x9FFE) {
            if (!previousChineseOrBracket && i > 0)
                out += u' ';
            previousChineseOrBracket = true;
        } else {
            previousChineseOrBracket = unit == u'[' || unit == u']';
        }
        out += QChar(unit);
    }
    return out;
}

QString QOVARichTextLabel::htmlFromString(const QString& text, const ui::Font& font, const QString& textColor,
                                          const QString& linkColor)
{
    const QString spaced = insertEmojiBlankWithString(text);
    const auto table = getEmotions();
    QString body;
    qsizetype position = 0;
    // Each address becomes one link where it stands; the text around it is
    // text.
    for (const auto& link : base::detectLinks(spaced)) {
        // A tel match is skipped without moving position, so its digits stay in the plain text
        // that follows.
        if (link.scheme() == QLatin1String("tel"))
            continue;
        // Emoticon codes are replaced only in the pieces between links; addresses are never
        // scanned for them.
        appendWithEmoticons(body, spaced.mid(position, link.start - position), table.get());
        body += createHTMLStrWithLink(link.url, linkColor);
        position = link.start + link.length;
    }
    appendWithEmoticons(body, spaced.mid(position), table.get());
    // The font size goes in as points with six decimals, and the escaped colour goes into the
    // paragraph's style.
    return QStringLiteral("<p style='font-size:%1pt;color:%2;line-height:1.2'>%3</p>")
        .arg(QString::number(font.pointSize, 'f', 6), escaped(textColor), body);
}

std::shared_ptr<const ui::StyledText> QOVARichTextLabel::createAttributedStringFromString(
    const QString& text, const ui::Font& font, const QString& textColor, const QString& linkColor)
{
    if (text.isEmpty())
        return nullptr;
    ui::StyledText::Options options;
    // Only the size and boldness come from the given font; the family is the system one.
    options.defaultFont = ui::Font::systemFont(font.pointSize);
    options.defaultFont.bold = font.bold;
    // Emoticon pictures are capped at a square whose side is the line height plus 5.
    const double side = font.lineHeight() + 5;
    options.maxImageSize = {side, side};
    return std::make_shared<const ui::StyledText>(htmlFromString(text, font, textColor, linkColor), options);
}

std::shared_ptr<const QVariantMap> QOVARichTextLabel::getEmotions()
{
    auto& state = emotionTable();
    std::lock_guard<std::mutex> lock(state.mutex);
    // loaded is set before the read, so a missing or unreadable file is not read again; the table
    // stays null and codes stay as text.
    if (!state.loaded) {
        state.loaded = true;
        const auto root = base::plist::readFile(base::resourcePath(QStringLiteral("emoticons.plist")));
        if (root && root->typeId() == QMetaType::QVariantMap)
            state.table = std::make_shared<const QVariantMap>(root->toMap());
    }
    return state.table;
}

void QOVARichTextLabel::useEmotions(std::shared_ptr<const QVariantMap> table)
{
    auto& state = emotionTable();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Marking the table as loaded means the resource file is never read after this call.
    state.loaded = true;
    state.table = std::move(table);
}

void QOVARichTextLabel::install()
{
    // The lambda passes all four arguments through unchanged, including the link colour.
    setRichTextBuilder([](const QString& text, const ui::Font& font, const QString& textColor,
                          const QString& linkColor) {
        return createAttributedStringFromString(text, font, textColor, linkColor);
    });
}
