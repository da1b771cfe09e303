#pragma once

#include "platform/views/geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QImage;
class QPainter;

namespace ui {

class Color;

// How the middle of a resizable picture fills the space between its caps.
enum class ResizingMode { Tile, Stretch };

// A decoded picture: pixels at a scale (pixels per point), so its size in
// points is its pixel size divided by the scale. Pictures are immutable
// values that share their pixels; every operation returns a new picture.
// A null picture (missing, undecodable) has size 0 × 0 and draws nothing.
// Pictures may be made and used on any thread.
class Image {
public:
    Image();

    // A bundle picture by name, from the resources folder (then from the
    // pictures drawn at build time, base::generatedResourcesPath()), cached. The name
    // may carry a scale suffix and an extension ("x", "x.png", "x@2x.png",
    // "dotted line"). Tried in order: a name with a scale suffix exactly as
    // given; then, for the name's extension (.png then .jpg when it has
    // none), the name at the device's scale, at @2x, at @3x and without a
    // suffix; last the name as given. A missing picture is null and
    // reported once per name (see missingNames()); only the most recent
    // kMissingNamesKept missing names are remembered, so names from outside
    // cannot fill memory.
    static Image named(const QString& name);
    // A bundle picture by its exact file name ("x@2x.png"), from the same
    // folders, read without the cache; the scale comes from the name's "@Nx" suffix.
    static Image fromFile(const QString& fileName);
    // Decodes PNG, JPEG or GIF bytes (stored rotation applied, so the picture
    // is upright). Null when the bytes are not a picture.
    static Image fromData(const QByteArray& bytes, double scale = 1);
    static Image fromQImage(const QImage& image, double scale = 1);
    // A picture of one colour.
    static Image fromColor(const Color& color, Size size, double scale = 1);

    bool isNull() const { return !rep_; }
    Size size() const;
    double scale() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // The pixels (premultiplied ARGB); an empty image when null.
    const QImage& qimage() const;
    // Whether every pixel is opaque, as the pixel format tells (a picture
    // without alpha); a bundle picture not decoded yet answers from its
    // file's header.
    bool isOpaque() const;
    // A bundle picture is decoded when first drawn. One that will be drawn
    // soon (a launch picture) can be decoded ahead on a background thread:
    // its first draw then finds the pixels, or waits for that decoding.
    // Nothing for other pictures.
    void decodeAhead() const;

    // Resizable pictures: the caps (in points) keep their size when the
    // picture is drawn larger; the middle is tiled or stretched. Zero caps
    // with Tile repeat the whole picture.
    Image resizable(const EdgeInsets& capInsets, ResizingMode mode = ResizingMode::Tile) const;
    bool isResizable() const;
    EdgeInsets capInsets() const;
    ResizingMode resizingMode() const;

    // The picture filled with the colour where it is opaque (its alpha kept).
    Image tinted(const Color& color) const;
    // The picture stretched to the mask's size and shown only where the mask
    // is: by the mask's alpha when it has one, else by its brightness (white
    // shows, black hides). The result has the mask's size and scale.
    Image masked(const Image& mask) const;
    // The part inside a rectangle given in pixels (clipped to the picture).
    Image subImage(const Rect& pixelRect) const;
    // The picture redrawn at a size in points, at a scale.
    Image scaledTo(Size size, double scale = 1) const;

    // Encoded bytes; empty for a null picture. Quality 0…1.
    QByteArray jpegData(double quality) const;
    QByteArray pngData() const;

    // Draws the picture into a rectangle (points) of a painter, resizable
    // pictures by their caps.
    void draw(QPainter& painter, const Rect& rect) const;

    // Bundle pictures that were asked for and not found, each once, oldest
    // first (the most recent kMissingNamesKept).
    static QStringList missingNames();
    static constexpr qsizetype kMissingNamesKept = 512;
    // Empties the cache of named pictures (memory warnings).
    static void clearNamedCache();

    friend bool operator==(const Image& x, const Image& y) { return x.rep_ == y.rep_; }

    struct Rep; // the shared pixels and settings

private:
    friend struct ImageMaker;
    explicit Image(std::shared_ptr<const Rep> rep) : rep_(std::move(rep)) {}
    std::shared_ptr<const Rep> rep_;
};

// A bitmap to draw into, in points at a scale; image() gives the result.
// It starts transparent, or black when opaque (the picture then has no alpha).
class ImageContext {
public:
    ImageContext(Size size, bool opaque, double scale);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    // A painter in points; valid until image() or destruction.
    QPainter& painter();
    Size size() const { return size_; }
    double scale() const { return scale_; }
    // Ends drawing and returns the picture.
    Image image();

private:
    Size size_;
    double scale_;
    std::unique_ptr<QImage> bitmap_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace ui
