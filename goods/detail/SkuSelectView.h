#pragma once

#include "platform/views/button.h"
#include "platform/views/view.h"

#include <QList>
#include <QString>

#include <memory>

namespace ui {
class Label;
}
class QOVAGoodsImageView;
class QOVAGoodsInfoData;
class SkuSelectView;

// The colour and size buttons of the sheet: 30 points high, as wide as the
// title plus 20; white, turquoise when chosen, grey when disabled.
class SkuSelectButton : public ui::Button {
public:
    using ui::Button::Button;
    static std::shared_ptr<SkuSelectButton> buttonWithTitle(const QString& title);
};

// What the sheet tells its owner (the outfit buy page); every operation optional.
class SkuSelectViewDelegate {
public:
    enum class Op { SkuSelectChanged, SkuChooseChanged, SkuCountChanged };
    virtual ~SkuSelectViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // The row's tick was toggled.
    virtual void skuSelectChanged(SkuSelectView& /*view*/) {}
    // A colour or size press left both chosen (the stock is then shown).
    virtual void skuChooseChanged(SkuSelectView& /*view*/) {}
    // The count's minus was pressed, or a plus press passed every check.
    virtual void skuCountChanged(SkuSelectView& /*view*/) {}
};

// One goods item for buying: picture, name, price, a button for each colour
// and size it is offered in, the stock of the chosen pair and a count
// stepper. A colour or size can be chosen only while some SKU of it (with the
// other axis' choice, if any) has stock (a tap on a greyed one says it is out
// of stock); the chosen SKU id and the count are
// read by the owner. Two layouts: the goods page's sliding sheet
// (isInGoodsView) and a row of the outfit buy page, with a tick at its left.
class SkuSelectView : public ui::View {
public:
    // The view at y, full screen width; its height follows from the content.
    static std::shared_ptr<SkuSelectView> initWithOriginY(double y, const std::shared_ptr<QOVAGoodsInfoData>& goods,
                                                          bool isInGoodsView);
    // The outfit buy page's row.
    static std::shared_ptr<SkuSelectView> initWithOriginY(double y, const std::shared_ptr<QOVAGoodsInfoData>& goods);

    qint64 buySkuId = 0; // 0 while the colour or the size is not chosen
    int buyCount = 1;
    std::shared_ptr<QOVAGoodsInfoData> goodsInfoData;
    int colorIndex = -1;
    int sizeIndex = -1;
    std::shared_ptr<ui::Button> selectButton; // the outfit buy row's tick only
    std::shared_ptr<QOVAGoodsImageView> goodsImageView;
    std::weak_ptr<SkuSelectViewDelegate> delegate;
    void setDelegate(std::weak_ptr<SkuSelectViewDelegate> d) { delegate = std::move(d); }
    std::shared_ptr<ui::Label> goodsNameLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> skuCountLabel;    // the stock
    std::shared_ptr<ui::Label> selectCountLabel; // the count
    std::shared_ptr<ui::Button> subButton;
    std::shared_ptr<ui::Button> addButton;
    QList<std::shared_ptr<SkuSelectButton>> colorButtonsArray;
    QList<std::shared_ptr<SkuSelectButton>> sizeButtonsArray;
    int currentSkuCount = 0; // stock of the chosen SKU

    bool isInGoodsView() const { return isInGoodsView_; }
    // The panel holding the colour and size buttons.
    std::shared_ptr<ui::View> choicePanel;

    // The actions of the buttons.
    void colorButtonPressed(ui::Button& button);
    void sizeButtonPressed(ui::Button& button);
    void subButtonPressed();
    void addButtonPressed();
    void selectGoods();
    // The start: buttons enabled by stock, a lone colour and a lone size chosen.
    void initFirstDisplay();
    // Shows the stock and takes the SKU of the chosen pair, or hides it.
    void showSkuRemainCount();

    SkuSelectView(double y, const std::shared_ptr<QOVAGoodsInfoData>& goods, bool isInGoodsView);

private:
    void build();
    // Lays the buttons of one axis out in rows from `top`; the last row's top.
    double flowButtons(QList<std::shared_ptr<SkuSelectButton>>& buttons, const QStringList& titles, double top,
                       bool colours);
    bool hasStock(const QString* color, const QString* size) const;
    void setFace(ui::Button& button, bool grey);
    int shownCount() const;
    void setCount(int count);
    void showPictureOfColour(const QString& color);

    bool isInGoodsView_ = true;
};
