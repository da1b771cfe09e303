#pragma once

#include "outfits/detail/BuySuitView.h"
#include "ui/QOVAImageView.h"

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/table_view_cell.h"

#include <memory>

class QOVASuitData;

// What an outfit row of the goods page tells its owner.
class GoodsInfoCellDelegate {
public:
    enum class Op { TapTheRecImageView, GoodsImageTapped };
    virtual ~GoodsInfoCellDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void tapTheRecImageView(const std::shared_ptr<QOVASuitData>& /*suit*/) {}
    // The goods tapped: outfit position tag / 100, goods position tag % 100.
    virtual void goodsImageTapped(int /*tag*/) {}
};

// One outfit that uses the goods, on the goods page's "搭配参考" tab: a
// title band ("搭配一", ...), the outfit picture with its like button, the
// goods of the outfit (at most six) and, for a package offer, the
// buy-the-outfit bar. An outfit without a picture shows its goods as a grid
// of pictures with small price tags.
class GoodsInfoCell : public ui::TableViewCell {
public:
    static constexpr int kMaxGoods = 6;

    GoodsInfoCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    ~GoodsInfoCell() override;
    static std::shared_ptr<GoodsInfoCell> create(const QString& reuseIdentifier = QStringLiteral("GoodsInfoCell"));

    // Index 0: a title without numeral; else the outfit's 1-based position.
    void layoutWithCell(const std::shared_ptr<QOVASuitData>& suit, unsigned index);
    static double heightForCellWithQOVASuitData(const std::shared_ptr<QOVASuitData>& suit);
    // 1 → "一" … 9 → "九"; anything else "".
    static QString getChineseNumWithIndex(int index);
    // Goods i of the outfit shown at index k: i for k 0, else (k − 1) × 100 + i.
    static int goodsTag(unsigned index, int goodsPosition);

    void collectSuitPressed(ui::Button& sender);
    void buyButtonPressed(ui::View& sender);
    void tapTheRecContainView();

    std::weak_ptr<GoodsInfoCellDelegate> delegate;
    std::shared_ptr<BuySuitView> buySuitView;
    std::shared_ptr<ui::View> exampleView;
    std::shared_ptr<ui::Label> exampleLabel;
    std::shared_ptr<QOVAImageView> recImageView;
    std::shared_ptr<ui::Button> collectButton;
    std::shared_ptr<ui::ImageView> likeSuitImageView;
    std::shared_ptr<ui::Label> likeSuitCountLabel;
    std::shared_ptr<ui::View> contView;
    std::shared_ptr<ui::Label> buyLabel;
    std::shared_ptr<QOVASuitData> cellSuitData;
    std::weak_ptr<ui::View> goodsView;

private:
    void showLikeState();
    std::shared_ptr<ui::View> gridOfGoods(int count, unsigned index);
};
