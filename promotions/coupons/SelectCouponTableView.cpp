// The checkout's coupon chooser, its rows, and its slide over the checkout.

#include "promotions/coupons/SelectCouponTableView.h"

#include "promotions/coupons/CouponStyle.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/delegate.h"
#include "platform/views/font.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <algorithm>
#include <cmath>

// Row ------------------------------------------------------------------------------

SelectCouponCell::SelectCouponCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("SelectCouponCell"))
{
    const double W = device::info().screenWidth;
    const double t = couponstyle::hairline();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::white());
    contentView()->setBackgroundColor(ui::Color::white());

    sepLine = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {W, t}});
    // Tiling the dotted image repeats its pattern across the full screen width instead of
    // stretching it.
    sepLine->setImage(ui::Image::named(QStringLiteral("dotted line@2x.png")).resizable({}, ui::ResizingMode::Tile));
    contentView()->addSubview(sepLine);

    couponTitleLabel = std::make_shared<ui::Label>(ui::Rect{{20, 13}, {200, 13}});
    couponTitleLabel->setFont(ui::Font::systemFont(13));
    couponTitleLabel->setTextAlignment(ui::TextAlignment::Left);
    couponTitleLabel->setBackgroundColor(ui::Color::clear());
    couponTitleLabel->setTextColor(couponstyle::kText51);
    contentView()->addSubview(couponTitleLabel);

    // The strike-through is a child of the title, at y 7 across the 13-point text; its width stays
    // 0 until a layout measures the text.
    lineView = std::make_shared<ui::View>(ui::Rect{{0, 7}, {0, t}});
    lineView->setBackgroundColor(couponstyle::kGrey153);
    lineView->setHidden(true);
    couponTitleLabel->addSubview(lineView);

    const ui::Image check = ui::Image::named(QStringLiteral("pinkCheckMark.png"));
    checkMarkView = std::make_shared<ui::ImageView>(ui::Rect{{290, 17}, check.size()});
    checkMarkView->setImage(check);
    contentView()->addSubview(checkMarkView);
}

void SelectCouponCell::layoutCellWithCouponData(const std::shared_ptr<QOVACouponsData>& coupon, int index)
{
    couponsData = coupon;
    // A null coupon clears couponsData and leaves the views as they were.
    if (!coupon)
        return;
    // Row 0 hides its dotted line, so only rows below the first are separated.
    sepLine->setHidden(index == 0);
    couponTitleLabel->setText(coupon->couponDescription());
    checkMarkView->setAlpha(coupon->isSelected ? 1 : 0);
    lineView->setHidden(coupon->isAvailable);
    if (!coupon->isAvailable) {
        // The line is as wide as the title measured in the label's 13-point font, rounded up: text
        // 117.3 points wide gives a 118-point line.
        const double w = ui::measureText(couponTitleLabel->text(), ui::Font::systemFont(13)).width;
        lineView->setWidth(std::ceil(w));
    }
    applyColour();
}

void SelectCouponCell::applyColour()
{
    const bool available = couponsData && couponsData->isAvailable;
    // The colour follows availability alone; with no coupon the title is grey.
    couponTitleLabel->setTextColor(available ? couponstyle::kText51 : couponstyle::kGrey153);
}

void SelectCouponCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    // Selection is written back into the coupon, so a reused cell's layout shows the same check
    // mark through isSelected.
    if (couponsData)
        couponsData->isSelected = selected;
    checkMarkView->setAlpha(selected ? 1 : 0);
    applyColour();
}

// Chooser --------------------------------------------------------------------------

std::shared_ptr<SelectCouponTableView> SelectCouponTableView::create(const ui::Rect& frame)
{
    auto table = std::make_shared<SelectCouponTableView>(frame);
    // The table is its own data source and delegate; this needs a shared_ptr to the table, which
    // is why tables come from create rather than the constructor alone.
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(table));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(table));
    return table;
}

SelectCouponTableView::SelectCouponTableView(const ui::Rect& frame)
    : ui::TableView(frame, ui::TableViewStyle::Plain)
{
    setRowHeight(kRowHeight);
    setBackgroundColor(ui::Color::clear());
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

std::shared_ptr<QOVACouponsData> SelectCouponTableView::couponAt(int row) const
{
    // An out-of-range row or a missing list yields null, which callers treat as nothing to show or
    // choose.
    if (!listData_ || row < 0 || row >= listData_->couponArray.size())
        return nullptr;
    return listData_->couponArray.at(row);
}

void SelectCouponTableView::reloadData()
{
    ui::TableView::reloadData();
    if (!listData_)
        return;
    // The coupon in use is held weakly; if it is gone or no longer in the list, nothing is
    // selected.
    const auto selected = listData_->selectedCouponData.lock();
    if (!selected)
        return;
    const qsizetype row = listData_->couponArray.indexOf(selected);
    // Coupons live in section 1, since section 0 holds only the empty header.
    if (row >= 0)
        selectRowAtIndexPath(ui::IndexPath::forRow(int(row), 1), false, ui::TableViewScrollPosition::None);
}

double SelectCouponTableView::headerHeight() const
{
    const qsizetype n = listData_ ? listData_->couponArray.size() : 0;
    // Example: a 667-point table with 3 coupons gets a 667 − 120 = 547-point header, which pushes
    // the rows to the bottom; when the rows fill the table the header is 0 and the table scrolls.
    return std::max(0.0, height() - kRowHeight * double(n));
}

void SelectCouponTableView::tellDone(bool changed)
{
    // A tap on the empty area and a tap on a row both report through here.
    if (auto d = ui::answering(couponDelegate, SelectCouponDelegate::Op::SelectCouponDone))
        d->selectCouponDoneWithCouponChanged(changed);
}

void SelectCouponTableView::selectCouponDone()
{
    tellDone(false);
}

bool SelectCouponTableView::implements(ui::TableViewDataSource::Op op) const
{
    // Only the section count is claimed among the optional data-source calls, so the table asks
    // for the 2 sections.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool SelectCouponTableView::implements(ui::TableViewDelegate::Op op) const
{
    switch (op) {
    case ui::TableViewDelegate::Op::HeightForHeader:
    case ui::TableViewDelegate::Op::ViewForHeader:
    case ui::TableViewDelegate::Op::WillSelectRow:
    case ui::TableViewDelegate::Op::DidSelectRow:
        return true;
    default:
        return false;
    }
}

int SelectCouponTableView::numberOfRowsInSection(ui::TableView&, int section)
{
    // Section 0 has no rows, only the tappable header; section 1 holds the coupons.
    return section == 1 && listData_ ? int(listData_->couponArray.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> SelectCouponTableView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // Reuse matches the identifier the cell's constructor sets; a reused cell of another kind
    // casts to null, and a new row is made.
    auto cell = std::dynamic_pointer_cast<SelectCouponCell>(
        table.dequeueReusableCellWithIdentifier(QStringLiteral("SelectCouponCell")));
    if (!cell)
        cell = std::make_shared<SelectCouponCell>();
    cell->layoutCellWithCouponData(couponAt(path.row), path.row);
    return cell;
}

double SelectCouponTableView::heightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? headerHeight() : 0;
}

std::shared_ptr<ui::View> SelectCouponTableView::viewForHeaderInSection(ui::TableView&, int section)
{
    if (section != 0)
        return nullptr;
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {device::info().screenWidth, headerHeight()}});
    // The tap closure holds the table weakly, so the header it owns never keeps the table alive.
    std::weak_ptr<SelectCouponTableView> weak = std::static_pointer_cast<SelectCouponTableView>(shared_from_this());
    header->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->selectCouponDone();
    }));
    return header;
}

std::optional<ui::IndexPath> SelectCouponTableView::willSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const auto coupon = couponAt(path.row);
    // Refusing here means header taps, missing rows and unusable coupons never become selected, so
    // didSelect only sees choosable coupons.
    if (path.section != 1 || !coupon || !coupon->isAvailable)
        return std::nullopt;
    return path;
}

void SelectCouponTableView::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const auto coupon = couponAt(path.row);
    if (!coupon)
        return;
    bool changed = false;
    // Tapping the coupon already in use closes the chooser with changed false.
    if (listData_->selectedCouponData.lock() != coupon) {
        listData_->selectedCouponData = coupon;
        changed = true;
    }
    tellDone(changed);
}

// The slide over the checkout ------------------------------------------------------

namespace couponchooser {
namespace {

// The dimming mask between the checkout and the chooser; it hears the
// chooser's end, slides it out and hands the answer on.
class ChooserMask : public ui::View, public SelectCouponDelegate {
public:
    using ui::View::View;

    bool implements(SelectCouponDelegate::Op) const override { return true; }
    void selectCouponDoneWithCouponChanged(bool changed) override
    {
        auto chooser = chooser_.lock();
        // A second end while the slide-out runs, or after the chooser is gone, is ignored, so done
        // runs at most once per opening.
        if (!chooser || !open_)
            return;
        open_ = false;
        auto self = std::static_pointer_cast<ChooserMask>(shared_from_this());
        const double H = device::info().screenHeight;
        ui::animate(couponstyle::kSlide, [self, chooser, H] {
            // Setting top to the screen height moves the chooser just below the screen while the
            // mask fades out.
            chooser->setTop(H);
            self->setAlpha(0);
        }, [self, changed](bool) {
            self->setHidden(true);
            // done is taken out and cleared before it is called, so a done that opens the chooser
            // again can store its own callback without having it cleared afterwards.
            auto done = std::move(self->done_);
            self->done_ = nullptr;
            if (done)
                done(changed);
        });
    }

    void open(const std::shared_ptr<OrderCouponListData>& list, std::function<void(bool)> done)
    {
        auto chooser = chooser_.lock();
        // Opening while already open is ignored, and the new done is dropped.
        if (!chooser || open_)
            return;
        open_ = true;
        done_ = std::move(done);
        // The list is set and reloaded before the slide-in, so the coupon in use shows as selected
        // when the sheet appears.
        chooser->setListData(list);
        chooser->reloadData();
        setHidden(false);
        setAlpha(0);
        auto self = std::static_pointer_cast<ChooserMask>(shared_from_this());
        ui::animate(couponstyle::kSlide, [self, chooser] {
            chooser->setTop(0);
            self->setAlpha(1);
        });
    }

    // The link is weak both ways (the chooser's couponDelegate is weak too); `over` owns both as
    // subviews.
    std::weak_ptr<SelectCouponTableView> chooser_;

private:
    bool open_ = false;
    std::function<void(bool)> done_;
};

// The tag only lets present find its mask among the subviews of `over`.
constexpr int kMaskTag = 0x5C0C;

} // namespace

void present(const std::shared_ptr<ui::View>& over, const std::shared_ptr<OrderCouponListData>& list,
             std::function<void(bool changed)> done)
{
    // With no view or no list nothing opens and done is never called.
    if (!over || !list)
        return;
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    std::shared_ptr<ChooserMask> mask;
    for (const auto& sub : over->subviews())
        if (sub->tag() == kMaskTag)
            mask = std::dynamic_pointer_cast<ChooserMask>(sub);
    // A new pair is made when no mask is found or its chooser is gone; the mask is added first so
    // the chooser lies above it, and the chooser starts at y H, just below the screen.
    if (!mask || !mask->chooser_.lock()) {
        mask = std::make_shared<ChooserMask>(ui::Rect{{0, 0}, {W, H}});
        mask->setTag(kMaskTag);
        mask->setBackgroundColor(ui::Color::black().withAlpha(0.5));
        mask->setAlpha(0);
        mask->setHidden(true);
        over->addSubview(mask);
        auto chooser = SelectCouponTableView::create({{0, H}, {W, H}});
        chooser->couponDelegate = std::static_pointer_cast<SelectCouponDelegate>(mask);
        over->addSubview(chooser);
        mask->chooser_ = chooser;
    }
    mask->open(list, std::move(done));
}

} // namespace couponchooser
