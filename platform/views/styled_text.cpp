/*
 * Lays out and draws HTML markup through a QTextDocument that document() builds lazily, caches per
 * object and lays out again only when the requested width changes. Before parsing, unitless line
 * heights in the markup become percentages and img style sizes become attributes. After parsing,
 * oversized text is capped, pictures are sized in points within options_.maxImageSize, and
 * applyLineMetrics replaces each paragraph's line spacing and records how far drawing must move
 * up. plainText, sizeThatFits, links, attachments and draw lock mutex_ before touching the cache,
 * and cutHeight, links and attachments read the same laid-out lines that draw paints.
 */
#include "platform/views/styled_text.h"

#include "platform/views/qt_convert.h"
#include "platform/views/text_measure.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QUrl>

#include <cmath>

namespace ui {

namespace {

// A unitless CSS line height is a multiple of the normal line; the document
// reads plain numbers as percentages, so it gets them as such.
QString withPercentLineHeights(const QString& html)
{
    // Example: "line-height: 1.5;" becomes "line-height:150%". The lookahead requires a semicolon,
    // quote, brace or the end right after the number, so values with units such as 1.5em or 20px
    // are left alone.
    static const QRegularExpression unitless(
        QStringLiteral("line-height\\s*:\\s*([0-9]*\\.?[0-9]+)\\s*(?=[;'\"}]|$)"));
    QString out;
    qsizetype last = 0;
    auto it = unitless.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        out += html.mid(last, m.capturedStart() - last);
        out += QStringLiteral("line-height:%1%").arg(m.captured(1).toDouble() * 100);
        last = m.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

// Picture sizes given in an img element's style become its width and height.
QString withImageSizeAttributes(const QString& html)
{
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // Only px values count, and the name must follow the tag start, a semicolon, a quote or a
    // space, so max-width is not read as width.
    static const QRegularExpression width(QStringLiteral("(?:^|[;\"'\\s])width\\s*:\\s*([0-9.]+)\\s*px"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression height(QStringLiteral("(?:^|[;\"'\\s])height\\s*:\\s*([0-9.]+)\\s*px"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = img.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        QString tag = m.captured(0);
        QString extra;
        const auto w = width.match(tag);
        const auto h = height.match(tag);
        if (w.hasMatch())
            extra += QStringLiteral(" width=\"%1\"").arg(w.captured(1));
        if (h.hasMatch())
            extra += QStringLiteral(" height=\"%1\"").arg(h.captured(1));
        // Offset 4 is just after "<img", so a style width of 20px yields <img width="20" followed
        // by the rest of the tag unchanged.
        tag.insert(4, extra);
        out += html.mid(last, m.capturedStart() - last) + tag;
        last = m.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

QImage transparentPixel()
{
    // Answered for names the bundle lacks, so a missing picture still lays out but draws nothing.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// A document whose pictures come only from the bundle, by name: nothing in
// the markup makes it read other files (style sheets, absolute paths).
class StyledTextDocument : public QTextDocument {
public:
    QHash<QString, Image> images;

    Image image(const QString& name)
    {
        // Misses are cached too, null images included, so each name is looked up in the bundle
        // once per document.
        auto it = images.constFind(name);
        if (it == images.constEnd())
            it = images.insert(name, Image::named(name));
        return *it;
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        // Other resources, such as style sheets, load as nothing.
        if (type != QTextDocument::ImageResource)
            return {};
        const Image found = image(name.toString());
        return found.isNull() ? transparentPixel() : found.qimage();
    }
};

struct StyledText::Document {
    StyledTextDocument doc;
    // -2 matches no width that document() asks for (positive widths or -1), so the first call
    // always sets the text width.
    double width = -2;
    // How far the laid-out lines are drawn up, so that the first line's
    // baseline sits where the font's line metrics put it.
    double shift = 0;
};

namespace {

// The height Qt gives a line of a block, spacing included.
double lineBox(const QTextBlock& block, const QTextLine& line)
{
    const QTextBlockFormat format = block.blockFormat();
    if (format.lineHeightType() == QTextBlockFormat::SingleHeight)
        return line.height();
    // Otherwise the line box comes from the rounded natural height, just as applyLineMetrics
    // computes it, so the spacing set there gives exactly the intended box.
    return format.lineHeight(std::ceil(line.ascent() + line.descent() + line.leading()), 1.0);
}

// Lines follow each other as the font's line metrics say (Font::lineHeight),
// not as the bundled font's own metrics would have them; a paragraph's line
// height multiple from the markup multiplies that. Answers the shift (see
// Document).
double applyLineMetrics(QTextDocument& doc, const Font& defaultFont)
{
    double shift = 0;
    bool first = true;
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The block's text size: its first run's, else the default one.
        QFont qfont = doc.defaultFont();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !fragment.charFormat().isImageFormat()) {
                qfont = fragment.charFormat().font().resolve(doc.defaultFont());
                break;
            }
        }
        Font font = defaultFont;
        // A size given in pixels leaves pointSizeF at or below zero, so the default size is kept.
        if (qfont.pointSizeF() > 0)
            font.pointSize = qfont.pointSizeF();
        const QFontMetricsF metrics(qfont, textDevice());
        // Qt's own height of such a line, rounded up as its layout does.
        const double natural = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
        QTextBlockFormat format = block.blockFormat();
        double multiple = 1;
        if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight)
            multiple = format.lineHeight() / 100;
        else if (format.lineHeightType() != QTextBlockFormat::SingleHeight)
            continue; // a fixed height from the markup stays
        // The spacing added to each line makes its box multiple times Font::lineHeight: natural
        // 17, lineHeight 20 and multiple 1.5 give 30 - 17 = 13 of spacing and a 30-point box.
        format.setLineHeight(multiple * font.lineHeight() - natural, QTextBlockFormat::LineDistanceHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
        // Only the first block that gets new spacing sets the shift; a skipped fixed-height block
        // leaves first unchanged.
        if (first)
            shift = metrics.ascent() - font.ascender();
        first = false;
    }
    return shift;
}

} // namespace

StyledText::StyledText() = default;
StyledText::StyledText(QString html) : html_(std::move(html)) {}
StyledText::StyledText(QString html, Options options) : html_(std::move(html)), options_(std::move(options)) {}
StyledText::~StyledText() = default;
// Copies take the markup and options only; the cached document is rebuilt on first use.
StyledText::StyledText(const StyledText& other) : html_(other.html_), options_(other.options_) {}
StyledText& StyledText::operator=(const StyledText& other)
{
    if (this != &other) {
        html_ = other.html_;
        options_ = other.options_;
        std::lock_guard lock(mutex_);
        // The markup changed, so the cached layout is dropped under the lock that document()
        // callers hold.
        document_.reset();
    }
    return *this;
}
StyledText::StyledText(StyledText&& other) noexcept
    : html_(std::move(other.html_)), options_(std::move(other.options_))
{
}
StyledText& StyledText::operator=(StyledText&& other) noexcept
{
    if (this != &other) {
        html_ = std::move(other.html_);
        options_ = std::move(other.options_);
        std::lock_guard lock(mutex_);
        document_.reset();
    }
    return *this;
}

// Every caller locks mutex_ first, because this const method creates and lays out the cached
// document.
StyledText::Document& StyledText::document(double width) const
{
    if (document_ && document_->doc.thread() != QThread::currentThread())
        document_.reset(); // made on another thread: make a fresh one here
    if (!document_) {
        document_ = std::make_unique<Document>();
        StyledTextDocument& doc = document_->doc;
        doc.documentLayout()->setPaintDevice(textDevice());
        doc.setDocumentMargin(0);
        doc.setUndoRedoEnabled(false);
        // The font is bound to the text device so its metrics match those that applyLineMetrics
        // and the layout use.
        doc.setDefaultFont(QFont(options_.defaultFont.toQFont(), textDevice()));
        doc.setDefaultStyleSheet(QStringLiteral("p { margin: 0px; }"));

        // Both rewrites run on the raw markup before Qt parses it, line heights first.
        doc.setHtml(withImageSizeAttributes(withPercentLineHeights(html_)));

        // Pictures take their size in points (not pixels), within the limit;
        // text sizes from the markup stay within kMaxFontSize. The changes
        // are collected first and made after the walk: a changed format can
        // merge a fragment with its neighbour (two runs capped to one size),
        // and the walk would then read a fragment that is gone.
        struct Change {
            int position, length;
            QTextCharFormat format;
        };
        std::vector<Change> changes;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                if (!fragment.charFormat().isImageFormat()) {
                    const QTextCharFormat given = fragment.charFormat();
                    const QFont font = given.font();
                    // Only sizes the markup sets explicitly are capped; runs in the default font
                    // are left as they are.
                    const bool tooLarge = (given.hasProperty(QTextFormat::FontPointSize) && font.pointSizeF() > kMaxFontSize)
                        || (given.hasProperty(QTextFormat::FontPixelSize) && font.pixelSize() > kMaxFontSize);
                    if (tooLarge) {
                        QTextCharFormat smaller = given;
                        smaller.clearProperty(QTextFormat::FontPixelSize);
                        // The pixel size is cleared so the point size takes effect.
                        smaller.setFontPointSize(kMaxFontSize);
                        changes.push_back({fragment.position(), fragment.length(), smaller});
                    }
                    continue;
                }
                QTextImageFormat format = fragment.charFormat().toImageFormat();
                const Image image = doc.image(format.name());
                // A size from the markup wins over the picture's own; a missing picture with no
                // size stays 0 by 0 and is not scaled.
                double w = format.width() > 0 ? format.width() : image.size().width;
                double h = format.height() > 0 ? format.height() : image.size().height;
                const Size limit = options_.maxImageSize;
                if (limit.width > 0 && limit.height > 0 && w > 0 && h > 0) {
                    // Pictures only shrink and keep their aspect: a limit of 200 by 100 and a 400
                    // by 100 picture give k = 0.5 and 200 by 50.
                    const double k = std::min({1.0, limit.width / w, limit.height / h});
                    w *= k, h *= k;
                }
                format.setWidth(w);
                format.setHeight(h);
                changes.push_back({fragment.position(), fragment.length(), format});
            }
        }
        QTextCursor cursor(&doc);
        for (const Change& change : changes) {
            cursor.setPosition(change.position);
            cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(change.format);
        }
        // Run after the size caps so each block's first run reports its final font size.
        document_->shift = applyLineMetrics(doc, options_.defaultFont);
    }
    // Zero or negative means no wrapping, which Qt takes as a text width of -1.
    const double wanted = width > 0 ? width : -1;
    // Set only on change, since setting a width lays the document out again.
    if (document_->width != wanted) {
        document_->doc.setTextWidth(wanted);
        document_->width = wanted;
    }
    return *document_;
}

QString StyledText::plainText() const
{
    std::lock_guard lock(mutex_);
    if (html_.isEmpty())
        return {};
    // Width 0 lays out without wrapping; only the text is read.
    return document(0).doc.toPlainText();
}

namespace {

// Calls `visit(block, fragment)` for each valid fragment of the document, in order.
template <typename Visit>
void forEachFragment(const QTextDocument& doc, Visit&& visit)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                visit(block, fragment);
        }
    }
}

// The bottom of the n-th line (1-based) of the document, or of the last
// line that ends within `maxHeight`; the whole height when no limit applies.
double cutHeight(const QTextDocument& doc, int maxLines, double maxHeight)
{
    double bottom = 0;
    int count = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF at = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's box includes the spacing its paragraph's line height adds.
            const double lineBottom = at.y() + line.y() + lineBox(block, line);
            // Example with line bottoms 20, 40 and 60: maxLines 2 gives 40, and maxHeight 50 with
            // no line limit also gives 40. The first line is kept even if it alone exceeds
            // maxHeight.
            if (maxHeight > 0 && count > 0 && lineBottom > maxHeight + 1e-6)
                return bottom;
            bottom = lineBottom;
            if (maxLines > 0 && ++count >= maxLines)
                return bottom;
            // With no line limit, count still rises so that later lines can be cut by height.
            if (maxLines <= 0)
                ++count;
        }
    }
    return bottom;
}

} // namespace

Size StyledText::sizeThatFits(double width, int maxLines) const
{
    std::lock_guard lock(mutex_);
    if (html_.isEmpty())
        return {};
    Document& d = document(width);
    const double height = maxLines > 0 ? cutHeight(d.doc, maxLines, 0) : d.doc.size().height();
    double w = d.doc.idealWidth();
    if (width > 0)
        w = std::min(w, width);
    // Subtracting 1e-9 keeps rounding noise from adding a point: 100.0000000001 gives 100.
    return {std::ceil(w - 1e-9), std::ceil(height - 1e-9)};
}

std::vector<StyledText::Link> StyledText::links(double width) const
{
    std::lock_guard lock(mutex_);
    std::vector<Link> result;
    if (html_.isEmpty())
        return result;
    forEachFragment(document(width).doc, [&](const QTextBlock& block, const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (!format.isAnchor() || format.anchorHref().isEmpty())
            return;
        const QTextLayout* layout = block.layout();
        const QPointF at = layout->position();
        const int start = fragment.position();
        const int end = start + fragment.length();
        // Adjacent fragments with the same href, split by a format change, become one link.
        if (!result.empty() && result.back().href == format.anchorHref()
            && result.back().start + result.back().length == start) {
            result.back().length += fragment.length();
        } else {
            result.push_back({format.anchorHref(), start, fragment.length(), {}});
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            // The part of the fragment on this line; lines the fragment does not reach are
            // skipped.
            const int from = std::max(start, lineStart), to = std::min(end, lineEnd);
            if (from >= to)
                continue;
            const double x1 = line.cursorToX(from - block.position());
            const double x2 = line.cursorToX(to - block.position());
            // In document coordinates, offset by the block's position and as tall as the line box.
            const Rect r{{at.x() + std::min(x1, x2), at.y() + line.y()}, {std::abs(x2 - x1), lineBox(block, line)}};
            auto& rects = result.back().rects;
            // A run split into fragments on one line joins up.
            if (!rects.empty() && std::abs(rects.back().origin.y - r.origin.y) < 0.01
                && std::abs(rects.back().origin.x + rects.back().size.width - r.origin.x) < 0.5)
                rects.back() = rects.back().united(r);
            else
                rects.push_back(r);
        }
    });
    return result;
}

std::vector<StyledText::Attachment> StyledText::attachments(double width) const
{
    std::lock_guard lock(mutex_);
    std::vector<Attachment> result;
    if (html_.isEmpty())
        return result;
    Document& d = document(width);
    forEachFragment(d.doc, [&](const QTextBlock& block, const QTextFragment& fragment) {
        if (!fragment.charFormat().isImageFormat())
            return;
        const QTextImageFormat format = fragment.charFormat().toImageFormat();
        const QTextLayout* layout = block.layout();
        const QPointF at = layout->position();
        // Each character of a picture fragment is one picture, so each gets its own attachment.
        for (int k = 0; k < fragment.length(); ++k) {
            const int pos = fragment.position() + k - block.position();
            const QTextLine line = layout->lineForTextPosition(pos);
            if (!line.isValid())
                continue;
            const double x = line.cursorToX(pos);
            const double w = format.width(), h = format.height();
            Attachment a;
            a.source = format.name();
            a.image = d.doc.image(format.name());
            // line.y + ascent is the baseline; the picture's bottom rests on it, moved up by the
            // shift just as draw moves the text.
            a.rect = {{at.x() + x, at.y() + line.y() + line.ascent() - h - d.shift}, {w, h}};
            a.href = format.isAnchor() ? format.anchorHref() : QString();
            a.position = fragment.position() + k;
            result.push_back(a);
        }
    });
    return result;
}

void StyledText::draw(QPainter& painter, const Rect& rect, const DrawOptions& options, int maxLines) const
{
    std::lock_guard lock(mutex_);
    if (html_.isEmpty())
        return;
    Document& d = document(rect.size.width);
    // Clips the drawing at the last whole line that fits both maxLines and the rect's height.
    const double height = cutHeight(d.doc, maxLines, rect.size.height);
    painter.save();
    painter.translate(rect.origin.x, rect.origin.y);
    // With no width, the clip takes the ideal width plus a point.
    const QRectF clip(0, 0, rect.size.width > 0 ? rect.size.width : d.doc.idealWidth() + 1, height);
    painter.setClipRect(clip, Qt::IntersectClip);
    if (options.highlightLinks) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Highlights are painted before the text so the text lies over them.
        for (const Link& link : links(rect.size.width)) {
            for (const Rect& r : link.rects) {
                QPainterPath path;
                path.addRoundedRect(toQRectF(r), 3, 3);
                painter.fillPath(path, options.highlightColor.toQColor());
            }
        }
    }
    // Lines are moved up by the shift, so the clip is moved down by the same amount to cover the
    // same area of the page.
    painter.translate(0, -d.shift);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip.translated(0, d.shift);
    // Colours text that the markup leaves uncoloured.
    context.palette.setColor(QPalette::Text, options_.defaultColor.toQColor());
    painter.setRenderHint(QPainter::TextAntialiasing);
    d.doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

Image StyledText::imageOfRect(const Rect& rect, double width, double scale, const DrawOptions& options) const
{
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return {};
    ImageContext context(rect.size, false, scale);
    QPainter& p = context.painter();
    p.translate(-rect.origin.x, -rect.origin.y);
    // Height 0 puts no height limit on the cut; the translation places the rect's origin at the
    // image's top-left corner.
    draw(p, {{0, 0}, {width, 0}}, options);
    return context.image();
}

} // namespace ui
