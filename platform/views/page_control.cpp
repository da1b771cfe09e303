/*
 * Holds a row of page indicators, one per page. The setters keep the page count non-negative and
 * the current page in range, then ask for a redisplay. Sizing and drawing add up each indicator's
 * size plus the spacing between them. A tap that ends inside the control moves one page and sends
 * ValueChanged.
 */
#include "platform/views/page_control.h"

#include <QPainter>

#include <algorithm>

namespace ui {

PageControl::PageControl() = default;

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages)
{
    pages_ = std::max(0, pages);
    // With zero pages the range is 0…0, so current becomes 0. With 3 pages, a current of 5 becomes
    // 2.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    displayChanged();
}

void PageControl::setCurrentPage(int page)
{
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    displayChanged();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    hidesForSinglePage_ = hides;
    displayChanged();
}

Size PageControl::indicatorSize(bool current) const
{
    const Image& image = current ? currentPageIndicatorImage : pageIndicatorImage;
    // Without a picture, an indicator is a square of indicatorDiameter, drawn as a circle.
    return image.isNull() ? Size{indicatorDiameter, indicatorDiameter} : image.size();
}

Size PageControl::sizeForNumberOfPages(int pages) const
{
    if (pages <= 0)
        return {0, 0};
    double width = 0, height = 0;
    for (int i = 0; i < pages; ++i) {
        // Only the first indicator is measured at the current size. With the defaults, 3 pages
        // give a width of 7·3 + 9·2 = 39 and a height of 7.
        const Size s = indicatorSize(i == 0);
        width += s.width;
        height = std::max(height, s.height);
    }
    return {width + indicatorSpacing * (pages - 1), height};
}

Size PageControl::sizeThatFits(Size) const
{
    return sizeForNumberOfPages(pages_);
}

void PageControl::draw(QPainter& painter, const Rect&)
{
    // Nothing shows for zero pages, or for a single page when hidesForSinglePage is set.
    if (pages_ <= 0 || (hidesForSinglePage_ && pages_ == 1))
        return;
    const Rect b = bounds();
    double width = indicatorSpacing * (pages_ - 1);
    for (int i = 0; i < pages_; ++i)
        width += indicatorSize(i == current_).width;
    // Starts the row half its total width left of centre, so the row is centred.
    double x = b.midX() - width / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < pages_; ++i) {
        const bool current = i == current_;
        const Size s = indicatorSize(current);
        const Rect r{{x, b.midY() - s.height / 2}, s};
        const Image& image = current ? currentPageIndicatorImage : pageIndicatorImage;
        if (!image.isNull()) {
            image.draw(painter, r);
        } else {
            painter.setBrush((current ? currentPageIndicatorTintColor : pageIndicatorTintColor).toQColor());
            painter.drawEllipse(QRectF(r.origin.x, r.origin.y, s.width, s.height));
        }
        x += s.width + indicatorSpacing;
    }
    painter.restore();
}

void PageControl::endTracking(const Touch* touch, const Event*)
{
    if (!touch || !isTouchInside() || pages_ <= 1)
        return;
    const double x = touch->locationInView(this).x;
    // A tap left of the centre goes back a page, anywhere else goes on. At either end the call
    // returns early, so nothing changes and nothing is sent.
    const int page = x < bounds().midX() ? current_ - 1 : current_ + 1;
    if (page < 0 || page >= pages_)
        return;
    setCurrentPage(page);
    sendActions(ControlEvent::ValueChanged);
}

} // namespace ui
