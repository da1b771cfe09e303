#pragma once

#include "goods/lists/GoodsWaterfallViewController.h"

#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <memory>

class QOVATagTypeData;
class KeyPointView;
class QOVAImageView;

// The goods of one goods tag as a waterfall, 40 a page, newest or
// best-selling first (the NEW / HOT toggle). A fixed tag of a cached tag
// type shows every fixed tag of the type in a strip under the bar; the user
// changes tag there or by swiping the waterfall, and every tag keeps its own
// list per order with its scroll position. The first page of a tag may bring
// a brand picture and a key-point text shown above the goods.
class ShoppingListViewController : public GoodsWaterfallViewController, public ui::GestureRecognizerDelegate {
public:
    static constexpr int kPageSize = 40;
    static constexpr int kStripTag = 302;
    static constexpr int kUnderlineTag = 304;
    static constexpr int kTagButtonBase = 600;
    static constexpr int kTipTag = 400;
    static inline const QString kSwipeTipSeenKey = QStringLiteral("newVerShoppingSlip");

    ShoppingListViewController();
    ~ShoppingListViewController() override;

    // Inputs, before the screen shows; params first (the tag reads them).
    void setParams(const QVariantMap& params) { params_ = params; }
    void setSingleTag(const QString& tag);
    void setTagTypeData(const std::shared_ptr<QOVATagTypeData>& tagTypeData);
    void setDefaultIsHotSort(bool hot) { currentDataSourceType_ = hot ? 1 : 0; forgetDataSource(); }
    void setTitleString(const QString& title) { titleString_ = title; }
    void setShoppingType(int type);
    void setIndexSelected(int index) { indexSelected_ = index; forgetDataSource(); }

    int shoppingType() const { return shoppingType_; }
    int indexSelected() const { return indexSelected_; }
    int currentDataSourceType() const { return currentDataSourceType_; }
    const QString& singleTag() const { return singleTag_; }
    const std::shared_ptr<QOVATagTypeData>& tagTypeData() const { return tagTypeData_; }
    QString titleText() const;
    bool showsTagStrip() const;

    std::shared_ptr<QOVAStyleDataSource> currentDataSource() override;
    QHash<QString, std::shared_ptr<QOVAStyleDataSource>> newDataDict;
    QHash<QString, std::shared_ptr<QOVAStyleDataSource>> hotDataDict;

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    // The order toggle and the tag changes.
    void toucheTheSwitchButton();
    void changeStyleFromIndex(int from, int to);
    void stylePressed(int index);
    void handleSwipeFrom(bool rightSwipe);
    void slipTipTap();
    // The strip's offset for a newly selected button (x, width) from the
    // current offset, for the strip's content width and the tag count.
    static double stripOffsetFor(double x, double width, double offset, double contentWidth, double screenWidth,
                                 int tagCount);

    std::shared_ptr<ui::ImageView> switchHeader;
    std::weak_ptr<ui::Button> switchButton;
    std::weak_ptr<QOVAImageView> brandView;
    std::weak_ptr<KeyPointView> keyPointView;
    std::shared_ptr<ui::View> swipeTip;

    // Recognising together with the swipes (the waiting pan).
    bool implements(ui::GestureRecognizerDelegate::Op op) const override;
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer, ui::GestureRecognizer& other) override;

protected:
    void requestPage(const PagedList::Ask& ask) override;
    void reloadAfterLoad(bool refreshed) override;
    void loadingEnded(const std::shared_ptr<QOVAStyleDataSource>& holder) override;

private:
    void forgetDataSource() { currentDataSource_.reset(); }
    void makeDataDicts(const QStringList& keys);
    void buildTagStrip();
    void buildSwitch(ui::View& bar);
    void buildSwipeTip();
    void dismissSwipeTip();
    void showSwitchState(bool animated);
    void reloadViewWithHeaderChanged(bool changed, int transitionCode);
    QStringList fixedTagNames() const;

    QVariantMap params_;
    QString singleTag_;
    std::shared_ptr<QOVATagTypeData> tagTypeData_;
    QString titleString_;
    int shoppingType_ = 1;
    int indexSelected_ = 0;
    int currentDataSourceType_ = 0;
    std::weak_ptr<QOVAStyleDataSource> currentDataSource_;
    std::shared_ptr<ui::SwipeGestureRecognizer> recognizerR_;
    std::shared_ptr<ui::SwipeGestureRecognizer> recognizerL_;
    std::shared_ptr<ui::PanGestureRecognizer> pan_;
    std::shared_ptr<ui::View> emptyRow_;
};
