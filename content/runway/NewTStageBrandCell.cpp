/*
 * Builds a table row that shows two runway shows as tiles, fills the tiles from show data, and
 * reports taps to a delegate. The constructor makes both tiles with one lambda.
 * layoutWithLTStageData stores the shows and sets each tile's cover and name. A tap goes through
 * tapTheLeft or tapTheRight, which hand the stored show to the weak delegate. Every size is scaled
 * by the screen width over 320.
 */
#include "content/runway/NewTStageBrandCell.h"

#include "core/CommonUtils.h"
#include "core/QOVATStageData.h"
#include "platform/device/device_info.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "ui/QOVAImageView.h"

namespace {

double pairRowRatio()
{
    // r is 1 on a 320-wide screen; on a 375-wide screen it is 375 / 320 = 1.171875.
    return device::info().screenWidth / 320.0;
}

} // namespace

double NewTStageBrandCell::rowHeight()
{
    // With r = 1.171875, the height is 220 * 1.171875 + 40 = 257.8 + 40 = 297.8.
    return 220 * pairRowRatio() + 40;
}

QString NewTStageBrandCell::nameText(const QOVATStageData& show)
{
    // The brand and year go on the first line; season and showTypeName are joined with no
    // separator on the second line, which the two-line name label shows.
    return QStringLiteral("%1\n%2%3").arg(show.brandAndYear(), show.season, show.showTypeName);
}

NewTStageBrandCell::NewTStageBrandCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    const double w = device::info().screenWidth, r = pairRowRatio();
    // Three 10-point gaps (left, middle, right) share the width: W = 320 gives t = 145, so the
    // right tile starts at 145 + 20 = 165.
    const double t = (w - 30) / 2;

    auto makeTile = [&](double x, std::shared_ptr<ui::View>& tile, std::shared_ptr<QOVAImageView>& cover,
                        std::shared_ptr<ui::Label>& name, bool left) {
        tile = std::make_shared<ui::View>(ui::Rect{{x, 10}, {t, 240}});
        tile->setBackgroundColor(ui::Color::white());
        cover = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {t, 220 * r}});
        cover->setContentMode(ui::ContentMode::ScaleAspectFill);
        cover->setClipsToBounds(true);
        cover->setBackgroundColor(ui::Color::white());
        tile->addSubview(cover);
        name = std::make_shared<ui::Label>(ui::Rect{{0, 220 * r}, {t, 30}});
        name->setFont(ui::Font::systemFont(10));
        name->setNumberOfLines(2);
        name->setTextAlignment(ui::TextAlignment::Center);
        name->setBackgroundColor(ui::Color::white());
        tile->addSubview(name);
        // The left flag caught by the lambda picks which stored show the tap reports.
        tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this, left](ui::GestureRecognizer&) {
            if (left)
                tapTheLeft();
            else
                tapTheRight();
        }));
        contentView()->addSubview(tile);
    };
    makeTile(10, lTStageView, lTStageImageView, lTStageNameLabel, true);
    makeTile(t + 20, rTStageView, rTStageImageView, rTStageNameLabel, false);
}

void NewTStageBrandCell::layoutWithLTStageData(const std::shared_ptr<QOVATStageData>& left,
                                               const std::shared_ptr<QOVATStageData>& right)
{
    leftData = left;
    rightData = right;
    if (left) {
        lTStageImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(left->smallCoverImage, 300));
        lTStageNameLabel->setText(nameText(*left));
    }
    // Only the right tile is ever hidden; the left tile stays visible whatever is passed.
    rTStageView->setHidden(!right);
    if (right) {
        rTStageImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(right->smallCoverImage, 300));
        rTStageNameLabel->setText(nameText(*right));
    }
}

void NewTStageBrandCell::tapTheLeft()
{
    // Nothing happens unless answering yields a delegate for SelectTStage and this tile has a show
    // stored.
    if (auto d = ui::answering(delegate, QOVASelectTStageDelegate::Op::SelectTStage); d && leftData)
        d->selectTStageWithTStageData(leftData);
}

void NewTStageBrandCell::tapTheRight()
{
    if (auto d = ui::answering(delegate, QOVASelectTStageDelegate::Op::SelectTStage); d && rightData)
        d->selectTStageWithTStageData(rightData);
}
