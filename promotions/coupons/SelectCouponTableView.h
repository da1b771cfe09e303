#pragma once

#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <functional>
#include <memory>

namespace ui {
class ImageView;
class Label;
}
class OrderCouponListData;
class QOVACouponsData;

// Told when the chooser is done: `changed` only when a tap put another coupon
// in use. The chooser never hides itself.
class SelectCouponDelegate {
public:
    enum class Op { SelectCouponDone };
    virtual ~SelectCouponDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void selectCouponDoneWithCouponChanged(bool changed) = 0;
};

// One coupon of the chooser, 40 points high: its description, a dotted line
// above every row but the first, the check mark while selected, and greyed
// and struck through when it cannot be used for the order. The table's
// selection is written into the coupon's `isSelected`.
class SelectCouponCell : public ui::TableViewCell {
public:
    SelectCouponCell();

    void layoutCellWithCouponData(const std::shared_ptr<QOVACouponsData>& coupon, int index);
    void setSelected(bool selected, bool animated) override;
    using ui::TableViewCell::setSelected;

    std::shared_ptr<QOVACouponsData> couponsData;
    std::shared_ptr<ui::ImageView> sepLine;
    std::shared_ptr<ui::Label> couponTitleLabel;
    std::shared_ptr<ui::View> lineView; // the strike-through
    std::shared_ptr<ui::ImageView> checkMarkView;

private:
    void applyColour();
};

// The checkout's coupon chooser: a clear, screen-sized table whose rows stand
// at its bottom; the empty area above them closes it with nothing changed.
// Coupons that cannot be used are not choosable.
class SelectCouponTableView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 40;

    static std::shared_ptr<SelectCouponTableView> create(const ui::Rect& frame);
    explicit SelectCouponTableView(const ui::Rect& frame);

    void setListData(std::shared_ptr<OrderCouponListData> listData) { listData_ = std::move(listData); }
    const std::shared_ptr<OrderCouponListData>& listData() const { return listData_; }
    std::weak_ptr<SelectCouponDelegate> couponDelegate;

    // Reloads and selects the coupon in use, without scrolling to it.
    void reloadData();
    // The empty area was tapped.
    void selectCouponDone();
    // The height of the empty area above the rows.
    double headerHeight() const;

    // Table.
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

private:
    void tellDone(bool changed);
    std::shared_ptr<QOVACouponsData> couponAt(int row) const;
    std::shared_ptr<OrderCouponListData> listData_;
};

namespace couponchooser {

// Slides the chooser of `over` (made once per view, with its 50 % mask) up
// over it for `list`; when the user is done it slides back down in 0.3 s and
// then tells `done(changed)`.
void present(const std::shared_ptr<ui::View>& over, const std::shared_ptr<OrderCouponListData>& list,
             std::function<void(bool changed)> done);

} // namespace couponchooser
