#pragma once

#include "platform/views/control.h"
#include "platform/views/delegate.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace ui {

class PickerView;
class ScrollView;

// The wheels and their rows (both required).
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
    virtual int numberOfRowsInComponent(PickerView& picker, int component) = 0;
};

// What a picker asks and tells; every operation is optional (rows without
// titles show nothing; rows are 32 points high; wheels share the width).
class PickerViewDelegate {
public:
    enum class Op { TitleForRow, DidSelectRow, RowHeightForComponent, WidthForComponent };
    virtual ~PickerViewDelegate() = default;
    virtual bool implements(Op op) const = 0;

    virtual QString titleForRow(PickerView&, int /*row*/, int /*component*/) { return {}; }
    // A wheel came to rest on a row the user turned it to (not on selectRow).
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
    virtual double rowHeightForComponent(PickerView&, int /*component*/) { return 32; }
    virtual double widthForComponent(PickerView&, int /*component*/) { return 0; }
};

// Side-by-side wheels of rows. A wheel turns by dragging (and comes to rest
// on a row) or by a tap on a row above or below the middle; the row in the
// middle is the selected one. Each wheel is a scroll view.
class PickerView : public View {
public:
    PickerView();
    explicit PickerView(const Rect& frame);
    ~PickerView() override;

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);

    int numberOfComponents() const { return int(wheels_.size()); }
    int numberOfRowsInComponent(int component) const;
    // -1 when the wheel has no rows.
    int selectedRowInComponent(int component) const;
    // Turns the wheel; the delegate is not told.
    void selectRow(int row, int component, bool animated);
    void reloadComponent(int component);
    void reloadAllComponents();
    bool showsSelectionIndicator = true;

    // The wheel of a component (for tests that turn it).
    std::shared_ptr<ScrollView> wheel(int component) const;

    static constexpr double kDefaultHeight = 216;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawOverlay(QPainter& painter, const Rect& rect) override;
    Rect overlayExtent(const Rect& bounds) const override;

private:
    class Wheel;
    friend class Wheel;
    double rowHeight(int component);
    void settle(int component, bool tellDelegate);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<std::shared_ptr<Wheel>> wheels_;
    bool loaded_ = false;
};

enum class DatePickerMode { Time, Date, DateAndTime };

// Wheels for a date (year, month, day), a time of day (hour, minute) or
// both, in local time. Turning a wheel sends ValueChanged with the new
// date; a day beyond the month's end becomes its last day, and dates
// outside the minimum and maximum come back inside them.
class DatePicker : public Control {
public:
    DatePicker();
    explicit DatePicker(const Rect& frame);
    ~DatePicker() override;

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    const QDateTime& date() const { return date_; }
    void setDate(const QDateTime& date, bool animated = false);
    const QDateTime& minimumDate() const { return minimum_; }
    void setMinimumDate(const QDateTime& date);
    const QDateTime& maximumDate() const { return maximum_; }
    void setMaximumDate(const QDateTime& date);

    const std::shared_ptr<PickerView>& pickerView() const { return picker_; }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

private:
    class Wheels;
    void showDate(bool animated);
    void wheelTurned();
    QDateTime clamp(const QDateTime& date) const;

    DatePickerMode mode_ = DatePickerMode::Date;
    QDateTime date_;
    QDateTime minimum_;
    QDateTime maximum_;
    std::shared_ptr<PickerView> picker_;
    std::shared_ptr<Wheels> wheels_;
};

} // namespace ui
