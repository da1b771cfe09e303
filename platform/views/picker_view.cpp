/*
 * Runs picker wheels and a date picker built from them. A PickerView makes one Wheel per component
 * its data source reports. Each Wheel is a scroll view that draws its rows' titles as text and
 * snaps to the row nearest its middle whenever a drag, deceleration or animation ends. A user-made
 * change then goes up to the picker, which tells its delegate. Setting a source or delegate marks
 * the picker unloaded, so the next layout, selectRow or reloadComponent reloads every component
 * first. DatePicker is both source and delegate of its own PickerView through Wheels: it maps the
 * year, month, day, hour and minute parts to components and rebuilds its date from the wheels each
 * time one settles.
 */
#include "platform/views/picker_view.h"

#include "platform/base/run_loop.h"
#include "platform/views/scroll_view.h"
#include "platform/views/text_layout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Used when the delegate gives no row height, or one that is not finite and positive, and as a
// wheel's height before it is given rows.
constexpr double kDefaultRowHeight = 32;

} // namespace

// One wheel: a vertical scroll view whose rows are drawn, not views. The
// row in the middle is the chosen one; insets let the first and the last
// row reach the middle.
class PickerView::Wheel : public ScrollView, public ScrollViewDelegate {
public:
    // The picker is held weakly; each use locks it and copes with it being gone. `component` stays
    // right because reloadAllComponents only adds or removes wheels at the end.
    Wheel(PickerView* picker, int component) : picker_(picker->weak_from_this()), component_(component)
    {
        setShowsVerticalScrollIndicator(false);
        setShowsHorizontalScrollIndicator(false);
        setAlwaysBounceVertical(true);
        setScrollsToTop(false);
        setBackgroundColor(Color::clear());
        setDecelerationRate(kDecelerationRateFast);
    }

    // Only these four calls are claimed, and each of them ends in snapping to a row.
    bool implements(ScrollViewDelegate::Op op) const override
    {
        using Op = ScrollViewDelegate::Op;
        return op == Op::WillEndDragging || op == Op::DidEndDragging || op == Op::DidEndDecelerating
            || op == Op::DidEndScrollingAnimation;
    }
    // Moves the fling's end onto the nearest row, so deceleration stops exactly on it. With
    // rowHeight 32 and inset 60, a target y of 20 gives (20+60)/32 = 2.5, rounds to row 3, and
    // becomes offset 3*32-60 = 36.
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override { target = offsetFor(rowAt(target.y)); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        // A lift with no momentum brings no DidEndDecelerating, so the wheel settles here.
        if (!decelerate)
            settle(true);
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { settle(true); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override
    {
        // fromCode is set only by an animated selectRow, so such a move does not reach the
        // delegate. Animations started by a tap leave it false and count as the user's. It is
        // cleared so that the next animation counts as the user's again.
        const bool user = !fromCode;
        fromCode = false;
        settle(user);
    }

    void setRows(int count, double rowHeight)
    {
        // Negative counts become empty. The old selection is kept where it still fits and becomes
        // -1 when there are no rows.
        rows = std::max(0, count);
        this->rowHeight = rowHeight > 0 ? rowHeight : kDefaultRowHeight;
        selected = rows == 0 ? -1 : std::clamp(selected, 0, rows - 1);
        fit();
    }
    void fit()
    {
        const double h = bounds().size.height;
        // Half the height left over by one row goes above and below, so the first and the last row
        // can both reach the middle. A height of 216 with rowHeight 32 gives an inset of 92.
        const double inset = std::max(0.0, (h - rowHeight) / 2);
        setContentInset({inset, 0, inset, 0});
        setContentSize({bounds().size.width, rows * rowHeight});
        // The offset is not forced while the user or an animation is moving the wheel.
        if (selected >= 0 && !isDragging() && !isDecelerating() && !isScrollAnimating())
            setContentOffset(offsetFor(selected));
        displayChanged();
    }
    // Puts the row's top at the inset's edge, which is the middle band; row 0 gives -inset.
    Point offsetFor(int row) const { return {0, row * rowHeight - contentInset().top}; }
    int rowAt(double offsetY) const
    {
        if (rows == 0)
            return -1;
        // The inverse of offsetFor, rounded to the nearest row and clamped into range.
        return std::clamp(int(std::lround((offsetY + contentInset().top) / rowHeight)), 0, rows - 1);
    }
    void settle(bool user)
    {
        // Snaps to the nearest row and records it. Only a change the user made tells the picker,
        // and only when the row actually changed.
        auto picker = std::static_pointer_cast<PickerView>(picker_.lock());
        const int row = rowAt(contentOffset().y);
        if (row < 0)
            return;
        if (!(contentOffset() == offsetFor(row)))
            setContentOffset(offsetFor(row));
        const bool changed = row != selected;
        selected = row;
        displayChanged();
        if (picker && user && changed)
            picker->settle(component_, true);
    }

    void draw(QPainter& painter, const Rect& rect) override
    {
        auto picker = std::static_pointer_cast<PickerView>(picker_.lock());
        auto d = picker ? answering(picker->delegate_, PickerViewDelegate::Op::TitleForRow) : nullptr;
        if (!d || rows == 0)
            return;
        // `rect` is in content coordinates, where row r spans r*rowHeight to (r+1)*rowHeight. Only
        // the rows it crosses are drawn.
        const int first = std::max(0, int(std::floor(rect.minY() / rowHeight)));
        const int last = std::min(rows - 1, int(std::floor(rect.maxY() / rowHeight)));
        // The row at the middle is drawn black and the others faded white. Titles keep a 4-point
        // margin on each side.
        const int middle = rowAt(contentOffset().y);
        for (int row = first; row <= last; ++row) {
            const QString title = d->titleForRow(*picker, row, component_);
            if (title.isEmpty())
                continue;
            TextOptions options;
            options.maxWidth = rect.size.width - 8;
            options.maxLines = 1;
            options.lineBreakMode = LineBreakMode::TruncateTail;
            options.alignment = TextAlignment::Center;
            const TextBlock block(title, Font::systemFont(20), options);
            const double y = row * rowHeight + (rowHeight - block.size().height) / 2;
            block.draw(painter, {rect.origin.x + 4, y}, row == middle ? Color::black() : Color::white(0.6),
                       rect.size.width - 8);
        }
    }

    void touchesEnded(const TouchSet& touches, const Event&) override
    {
        if (touches.empty() || isDragging() || rows == 0)
            return;
        // A tap on a row other than the middle one scrolls that row to the middle. fromCode stays
        // false, so when the animation ends the change is reported as the user's.
        const int row = std::clamp(int(std::floor(touches.front()->locationInView(this).y / rowHeight)), 0, rows - 1);
        if (row == rowAt(contentOffset().y))
            return;
        setContentOffset(offsetFor(row), true); // the delegate hears when it is there
    }

    void layoutSubviews() override
    {
        ScrollView::layoutSubviews();
        const double inset = std::max(0.0, (bounds().size.height - rowHeight) / 2);
        // The wheel is refitted only when its size changes the inset or the content width it
        // needs, so ordinary layout passes leave the offset alone.
        if (contentInset().top != inset || contentSize().width != bounds().size.width)
            fit();
    }

    std::weak_ptr<View> picker_;
    int component_;
    int rows = 0;
    double rowHeight = kDefaultRowHeight;
    // The row last settled on or set from code. While the wheel moves it can differ from the row
    // at the middle.
    int selected = 0;
    bool fromCode = false;
};

// PickerView -------------------------------------------------------------------------

PickerView::PickerView() : PickerView(Rect{{0, 0}, {320, kDefaultHeight}}) {}

PickerView::PickerView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Color::white());
}

PickerView::~PickerView() = default;

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource)
{
    // Changing the source makes the next layout reload every component.
    dataSource_ = std::move(dataSource);
    loaded_ = false;
    setNeedsLayout();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate)
{
    delegate_ = std::move(delegate);
    loaded_ = false;
    setNeedsLayout();
}

double PickerView::rowHeight(int component)
{
    if (auto d = answering(delegate_, PickerViewDelegate::Op::RowHeightForComponent)) {
        const double h = d->rowHeightForComponent(*this, component);
        // The delegate's height is used only if it is finite and positive.
        if (std::isfinite(h) && h > 0)
            return h;
    }
    return kDefaultRowHeight;
}

int PickerView::numberOfRowsInComponent(int component) const
{
    // Rows as last loaded, not asked again of the source; 0 for a component out of range.
    return component >= 0 && component < int(wheels_.size()) ? wheels_[size_t(component)]->rows : 0;
}

int PickerView::selectedRowInComponent(int component) const
{
    if (component < 0 || component >= int(wheels_.size()))
        return -1;
    const auto& wheel = wheels_[size_t(component)];
    return wheel->rows == 0 ? -1 : wheel->selected;
}

std::shared_ptr<ScrollView> PickerView::wheel(int component) const
{
    return component >= 0 && component < int(wheels_.size()) ? wheels_[size_t(component)] : nullptr;
}

void PickerView::selectRow(int row, int component, bool animated)
{
    // Loads first, so the wheels exist before one is looked up.
    if (!loaded_)
        reloadAllComponents();
    if (component < 0 || component >= int(wheels_.size()))
        return;
    auto& wheel = *wheels_[size_t(component)];
    if (wheel.rows == 0)
        return;
    wheel.selected = std::clamp(row, 0, wheel.rows - 1);
    // Only an animated move ends in DidEndScrollingAnimation. Marking it as from code keeps the
    // delegate from hearing of a selection made in code.
    wheel.fromCode = animated;
    wheel.setContentOffset(wheel.offsetFor(wheel.selected), animated);
    wheel.setNeedsDisplay();
}

void PickerView::reloadComponent(int component)
{
    if (!loaded_) {
        reloadAllComponents();
        return;
    }
    auto ds = dataSource_.lock();
    if (!ds || component < 0 || component >= int(wheels_.size()))
        return;
    wheels_[size_t(component)]->setRows(ds->numberOfRowsInComponent(*this, component), rowHeight(component));
}

void PickerView::reloadAllComponents()
{
    // Holds the picker while the data source is called.
    auto keep = weak_from_this().lock();
    // Set before layoutSubviews below, which would otherwise call back into this reload.
    loaded_ = true;
    auto ds = dataSource_.lock();
    const int count = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
    while (int(wheels_.size()) > count) {
        wheels_.back()->removeFromSuperview();
        wheels_.pop_back();
    }
    while (int(wheels_.size()) < count) {
        auto wheel = std::make_shared<Wheel>(this, int(wheels_.size()));
        wheel->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(wheel));
        addSubview(wheel);
        wheels_.push_back(wheel);
    }
    // Lays the wheels out before they get rows, so fit works from each wheel's real height.
    layoutSubviews();
    for (int c = 0; c < count; ++c)
        wheels_[size_t(c)]->setRows(ds->numberOfRowsInComponent(*this, c), rowHeight(c));
}

void PickerView::settle(int component, bool tellDelegate)
{
    if (!tellDelegate)
        return;
    // The row is read back from the wheel, which has already recorded it.
    if (auto d = answering(delegate_, PickerViewDelegate::Op::DidSelectRow))
        d->didSelectRow(*this, selectedRowInComponent(component), component);
}

Size PickerView::sizeThatFits(Size size) const
{
    return {size.width > 0 ? size.width : 320, kDefaultHeight};
}

void PickerView::layoutSubviews()
{
    if (!loaded_) {
        reloadAllComponents();
        return;
    }
    const Rect b = bounds();
    if (wheels_.empty())
        return;
    std::vector<double> widths(wheels_.size(), 0);
    double fixed = 0;
    int flexible = 0;
    // Widths the delegate gives as finite and positive are kept. The other wheels share what is
    // left equally; if every width is given, the group is centred instead. At width 320, with one
    // wheel at 100 and two unset, the unset ones get 110 each; with two fixed at 100, x starts at
    // 60.
    auto d = answering(delegate_, PickerViewDelegate::Op::WidthForComponent);
    for (size_t c = 0; c < wheels_.size(); ++c) {
        const double w = d ? d->widthForComponent(*this, int(c)) : 0;
        if (std::isfinite(w) && w > 0) {
            widths[c] = w;
            fixed += w;
        } else {
            ++flexible;
        }
    }
    const double share = flexible > 0 ? std::max(0.0, b.size.width - fixed) / flexible : 0;
    double x = flexible > 0 ? 0 : std::max(0.0, (b.size.width - fixed) / 2);
    for (size_t c = 0; c < wheels_.size(); ++c) {
        const double w = widths[c] > 0 ? widths[c] : share;
        wheels_[c]->setFrame({{x, 0}, {w, b.size.height}});
        x += w;
    }
}

Rect PickerView::overlayExtent(const Rect& bounds) const
{
    return bounds;
}

void PickerView::drawOverlay(QPainter& painter, const Rect& rect)
{
    if (!showsSelectionIndicator || wheels_.empty())
        return;
    // The first wheel's row height frames the middle band across all wheels.
    const double h = wheels_.front()->rowHeight;
    const double top = rect.origin.y + (rect.size.height - h) / 2;
    const QColor line = Color::white(0.8).toQColor();
    painter.fillRect(QRectF(rect.origin.x, top, rect.size.width, 0.5), line);
    painter.fillRect(QRectF(rect.origin.x, top + h, rect.size.width, 0.5), line);
}

// DatePicker -------------------------------------------------------------------------------

namespace {

enum class Part { Year, Month, Day, Hour, Minute };

// The components in order; a part's position is its component index.
std::vector<Part> partsOf(DatePickerMode mode)
{
    switch (mode) {
    case DatePickerMode::Date: return {Part::Year, Part::Month, Part::Day};
    case DatePickerMode::Time: return {Part::Hour, Part::Minute};
    case DatePickerMode::DateAndTime: return {Part::Year, Part::Month, Part::Day, Part::Hour, Part::Minute};
    }
    return {};
}

} // namespace

// The picker's source and delegate: the rows of each part of the date.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    explicit Wheels(DatePicker* owner) : owner_(owner) {}

    // Years run from the minimum's year to the maximum's, or from 1900 to 2100 when no bound is
    // set.
    int firstYear() const { return owner_->minimum_.isValid() ? owner_->minimum_.date().year() : 1900; }
    int lastYear() const { return owner_->maximum_.isValid() ? owner_->maximum_.date().year() : 2100; }
    std::vector<Part> parts() const { return partsOf(owner_->mode_); }

    int numberOfComponentsInPickerView(PickerView&) override { return int(parts().size()); }
    int numberOfRowsInComponent(PickerView&, int component) override
    {
        switch (parts()[size_t(component)]) {
        case Part::Year: return std::max(1, lastYear() - firstYear() + 1);
        case Part::Month: return 12;
        // The count follows the month of the current date, so the Day component has to be reloaded
        // whenever the month changes (showDate does this).
        case Part::Day: return owner_->date_.date().daysInMonth();
        case Part::Hour: return 24;
        case Part::Minute: return 60;
        }
        return 0;
    }
    bool implements(PickerViewDelegate::Op op) const override
    {
        return op == PickerViewDelegate::Op::TitleForRow || op == PickerViewDelegate::Op::DidSelectRow;
    }
    QString titleForRow(PickerView&, int row, int component) override
    {
        switch (parts()[size_t(component)]) {
        case Part::Year: return QStringLiteral("%1年").arg(firstYear() + row);
        case Part::Month: return QStringLiteral("%1月").arg(row + 1);
        case Part::Day: return QStringLiteral("%1日").arg(row + 1);
        // Hours and minutes are padded to two digits, for example 07.
        case Part::Hour: return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
        case Part::Minute: return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
        }
        return {};
    }
    // A wheel settling by the user's hand rebuilds the date from every wheel.
    void didSelectRow(PickerView&, int, int) override { owner_->wheelTurned(); }

private:
    DatePicker* owner_;
};

DatePicker::DatePicker() : DatePicker(Rect{{0, 0}, {320, PickerView::kDefaultHeight}}) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame)
{
    // base::now() is scaled by 1000 into milliseconds, so the picker starts at the present moment.
    date_ = QDateTime::fromMSecsSinceEpoch(qint64(base::now() * 1000));
    wheels_ = std::make_shared<Wheels>(this);
    picker_ = std::make_shared<PickerView>(bounds());
    picker_->setDataSource(wheels_);
    picker_->setDelegate(wheels_);
    addSubview(picker_);
}

DatePicker::~DatePicker() = default;

void DatePicker::setDatePickerMode(DatePickerMode mode)
{
    mode_ = mode;
    // The components change with the mode, so they are reloaded and then show the date without
    // animation.
    picker_->reloadAllComponents();
    showDate(false);
}

QDateTime DatePicker::clamp(const QDateTime& date) const
{
    QDateTime d = date;
    if (minimum_.isValid() && d < minimum_)
        d = minimum_;
    if (maximum_.isValid() && d > maximum_)
        d = maximum_;
    return d;
}

void DatePicker::setDate(const QDateTime& date, bool animated)
{
    if (!date.isValid())
        return;
    // An invalid date is ignored; a valid one is converted to local time and kept within the
    // bounds.
    date_ = clamp(date.toLocalTime());
    showDate(animated);
}

void DatePicker::setMinimumDate(const QDateTime& date)
{
    minimum_ = date.isValid() ? date.toLocalTime() : QDateTime();
    picker_->reloadAllComponents();
    // A new bound can change the range of years and put the current date out of range, so the
    // picker reloads and the date is set again.
    setDate(date_);
}

void DatePicker::setMaximumDate(const QDateTime& date)
{
    maximum_ = date.isValid() ? date.toLocalTime() : QDateTime();
    picker_->reloadAllComponents();
    setDate(date_);
}

void DatePicker::showDate(bool animated)
{
    const auto parts = partsOf(mode_);
    const QDate d = date_.date();
    const QTime t = date_.time();
    for (size_t c = 0; c < parts.size(); ++c) {
        int row = 0;
        switch (parts[c]) {
        case Part::Year: row = d.year() - wheels_->firstYear(); break;
        case Part::Month: row = d.month() - 1; break;
        case Part::Day:
            // Reloaded before selecting, so the row count fits the date's month: February 2024
            // gets 29 rows.
            picker_->reloadComponent(int(c));
            row = d.day() - 1;
            break;
        case Part::Hour: row = t.hour(); break;
        case Part::Minute: row = t.minute(); break;
        }
        // Every wheel is reselected, including ones that did not change.
        picker_->selectRow(row, int(c), animated);
    }
}

void DatePicker::wheelTurned()
{
    // Holds the picker while the actions it sends run.
    auto keep = weak_from_this().lock();
    const auto parts = partsOf(mode_);
    int year = date_.date().year(), month = date_.date().month(), day = date_.date().day();
    int hour = date_.time().hour(), minute = date_.time().minute();
    for (size_t c = 0; c < parts.size(); ++c) {
        const int row = picker_->selectedRowInComponent(int(c));
        switch (parts[c]) {
        case Part::Year: year = wheels_->firstYear() + row; break;
        case Part::Month: month = row + 1; break;
        case Part::Day: day = row + 1; break;
        case Part::Hour: hour = row; break;
        case Part::Minute: minute = row; break;
        }
    }
    const QDate first(year, month, 1);
    // The day is cut to the month's length: January 31 with the month wheel turned to February
    // 2023 becomes February 28. Seconds are kept from the old date.
    const QDate d(year, month, std::min(day, first.daysInMonth()));
    const QDateTime wanted(d, QTime(hour, minute, date_.time().second()));
    date_ = clamp(wanted);
    // Animates any wheel the clamping moved back into place. These moves come from code, so they
    // do not call wheelTurned again.
    showDate(true);
    sendActions(ControlEvent::ValueChanged);
}

Size DatePicker::sizeThatFits(Size size) const
{
    return {size.width > 0 ? size.width : 320, PickerView::kDefaultHeight};
}

void DatePicker::layoutSubviews()
{
    picker_->setFrame(bounds());
}

} // namespace ui
