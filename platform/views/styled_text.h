#pragma once

#include "platform/views/color.h"
#include "platform/views/font.h"
#include "platform/views/geometry.h"
#include "platform/views/image.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QPainter;

namespace ui {

// Text with styles, links and inline pictures, kept as the HTML subset it was
// built from; labels lay it out and draw it.
//
// The subset: paragraphs (<p style='font-size:Npt;color:C;line-height:K'>,
// a unitless line height being a multiple of the normal one), spans with
// font-size and color, <b>, links (<a href="…" style="color:C;
// text-decoration:none;">), line breaks (<br />) and pictures
// (<img style="width:Wpx;height:Hpx;" src='name' />, a bare name being a
// bundle picture; a missing one takes its place and draws nothing).
// Colours are "#RRGGBB", "rgb(r, g, b)" or names.
//
// A StyledText is a value: copies share nothing that changes. Building one,
// laying it out and drawing it are safe on any thread, also one object
// shared between threads (its layout is kept per thread of last use).
class StyledText {
public:
    struct Options {
        Font defaultFont; // for text without a size; the system font of 17 points
        Color defaultColor = Color::black();
        // Pictures larger than this are scaled down to fit (0: no limit).
        Size maxImageSize;
    };
    // The largest text size the markup may ask for (points); larger sizes
    // are taken as this one.
    static constexpr double kMaxFontSize = 288;

    // A link's run of text: its address, its characters and where it lies.
    struct Link {
        QString href;
        int start = 0;  // in plainText(), UTF-16 units
        int length = 0;
        std::vector<Rect> rects; // one per line it covers
    };

    // A picture in the text, where it lies and the link around it, if any.
    struct Attachment {
        QString source;
        Image image; // null when the picture was not found
        Rect rect;
        QString href;
        int position = 0; // in plainText()
    };

    // How to draw.
    struct DrawOptions {
        // Links drawn pressed: their runs on a rounded background.
        bool highlightLinks = false;
        Color highlightColor = Color::white(0, 0.2);
    };

    StyledText();
    explicit StyledText(QString html);
    StyledText(QString html, Options options);
    ~StyledText();
    StyledText(const StyledText& other);
    StyledText& operator=(const StyledText& other);
    StyledText(StyledText&&) noexcept;
    StyledText& operator=(StyledText&&) noexcept;

    const QString& html() const { return html_; }
    bool isEmpty() const { return html_.isEmpty(); }
    const Options& options() const { return options_; }

    // The text without markup (a picture counts as one character).
    QString plainText() const;

    // The size the text takes laid out within `width` (0: unwrapped),
    // rounded up to whole points; at most `maxLines` lines (0: all).
    Size sizeThatFits(double width, int maxLines = 0) const;

    // Links and pictures as laid out within `width`, in the text's
    // coordinates (top-left of the first line at 0, 0).
    std::vector<Link> links(double width) const;
    std::vector<Attachment> attachments(double width) const;

    // Draws the text laid out within rect.size.width from rect's top-left,
    // clipped to rect (only whole lines that fit its height are drawn; a
    // height of 0: no limit); at most `maxLines` lines (0: all).
    void draw(QPainter& painter, const Rect& rect, const DrawOptions& options, int maxLines = 0) const;
    void draw(QPainter& painter, const Rect& rect) const { draw(painter, rect, DrawOptions{}); }

    // A picture of the part `rect` (text coordinates) of the text laid out in
    // `width`, at a scale.
    Image imageOfRect(const Rect& rect, double width, double scale, const DrawOptions& options) const;

private:
    struct Document;
    Document& document(double width) const;

    QString html_;
    Options options_;
    mutable std::recursive_mutex mutex_; // guards document_
    mutable std::unique_ptr<Document> document_;
};

} // namespace ui
