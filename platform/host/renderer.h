#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QImage;

namespace ui {
class View;
}

namespace host {

// Paints view trees off-screen, as the screen would show them now (running
// animations included): the root's frame size at a scale, on white.
class Renderer {
public:
    explicit Renderer(double scale = 2);

    double scale() const { return scale_; }
    // Lays the tree out, then paints it.
    QImage render(ui::View& root) const;
    // The same into an image kept between frames (made anew only when the
    // size changes), as a window's back buffer is.
    void renderInto(ui::View& root, QImage& image) const;
    // The same as PNG bytes; empty when encoding fails.
    QByteArray renderPng(ui::View& root) const;
    // Writes the PNG to a file; false (with a warning) when it cannot.
    bool savePng(ui::View& root, const QString& path) const;

private:
    double scale_;
};

} // namespace host
