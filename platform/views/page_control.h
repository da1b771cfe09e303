#pragma once

#include "platform/views/control.h"
#include "platform/views/image.h"

namespace ui {

// A row of indicators, one per page, the current one marked; centred in the
// bounds. Indicators are dots of the tint colours, or pictures when set. A
// tap left or right of the centre moves one page back or on and sends
// ValueChanged.
class PageControl : public Control {
public:
    PageControl();
    explicit PageControl(const Rect& frame);

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    // Kept within 0 … numberOfPages − 1.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);

    Color pageIndicatorTintColor = Color::white(1, 0.2);
    Color currentPageIndicatorTintColor = Color::white();
    Image pageIndicatorImage;
    Image currentPageIndicatorImage;
    double indicatorDiameter = 7;
    double indicatorSpacing = 9; // between neighbouring indicators

    // The size the indicators of a page count take.
    Size sizeForNumberOfPages(int pages) const;

    Size sizeThatFits(Size size) const override;
    void draw(QPainter& painter, const Rect& rect) override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    Size indicatorSize(bool current) const;
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
};

} // namespace ui
