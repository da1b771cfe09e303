#pragma once

#include <QString>

namespace ui {

// Text with styles, links and inline pictures, kept as the HTML subset it was
// built from; labels lay it out and draw it.
class StyledText {
public:
    StyledText() = default;
    explicit StyledText(QString html) : html_(std::move(html)) {}

    const QString& html() const { return html_; }
    bool isEmpty() const { return html_.isEmpty(); }

private:
    QString html_;
};

} // namespace ui
