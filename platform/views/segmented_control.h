#pragma once

#include "platform/views/control.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ui {

// A row of segments with titles, at most one selected (-1: none), outlined
// and filled in the tint colour. A tap on an enabled segment selects it and
// sends ValueChanged (a momentary control sends it without keeping the
// selection). Selecting from code sends nothing.
class SegmentedControl : public Control {
public:
    explicit SegmentedControl(const QStringList& items = {});

    int numberOfSegments() const { return int(titles_.size()); }
    void insertSegmentWithTitle(const QString& title, int segment, bool animated = false);
    void removeSegmentAtIndex(int segment, bool animated = false);
    void removeAllSegments();
    QString titleForSegmentAtIndex(int segment) const;
    void setTitle(const QString& title, int segment);
    using Control::setEnabled;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;

    int selectedSegmentIndex() const { return selected_; }
    // Out of range: none.
    void setSelectedSegmentIndex(int segment);
    bool momentary = false;
    Color tintColor = Color::rgb255(0, 122, 255);

    static constexpr double kHeight = 29;
    Size sizeThatFits(Size size) const override;
    void draw(QPainter& painter, const Rect& rect) override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    int segmentAt(Point point) const;
    QStringList titles_;
    std::vector<bool> enabled_;
    int selected_ = -1;
};

} // namespace ui
