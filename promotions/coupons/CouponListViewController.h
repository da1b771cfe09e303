#pragma once

#include "ui/ListTabSwitch.h"
#include "ui/QOVATableViewController.h"

#include <QList>
#include <QString>

#include <memory>

namespace ui {
class Button;
}
class QOVACouponsData;
class QOVAStyleDataSource;

// My coupons: the signed-in user's unused, used and expired coupons in three
// tabs, twenty a page ("coupon.getList" of type 0, 1, 2), held in memory for
// the screen's life; a reply lands in the tab that asked for it. The unused
// tab's reply brings the addresses of the instructions (the bar's help
// button) and of the exchange page (the unused tab's footer button). A shop's
// coupon opens the shop, a coupon valid everywhere the outfits to buy, a used
// coupon its order. Coming back from the exchange page loads the unused
// coupons again.
class CouponListViewController : public QOVATableViewController {
public:
    static constexpr int kPageId = 16;
    static constexpr int kPageSize = 20;
    static constexpr int kTabs = 3;
    static constexpr double kEmptyRowHeight = 255;

    CouponListViewController();
    ~CouponListViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    int currentSwitchIndex() const { return tabs_.currentIndex(); }
    void switchPressed(int index) { tabs_.switchPressed(index); }
    void changeSwitchIndexFromIndex(int oldIndex, int newIndex) { tabs_.changeSwitchIndexFromIndex(oldIndex, newIndex); }
    ListTabSwitch& tabs() { return tabs_; }

    // Asks the shown tab's page; the answer lands in the holder that asked.
    void requestPage(const PagedList::Ask& ask) override;
    void endLoad(const PagedList::Ask& ask, PagedList::Change change) override;
    // Shows or hides the help button and the exchange footer.
    void layoutFootViewAndInstructions();
    void exchangeCouponPressed();

    QList<std::shared_ptr<QOVACouponsData>> coupons() const;

    QList<std::shared_ptr<QOVAStyleDataSource>> dataSourceArray;
    QString instructionLink;
    QString exchangeCouponLink;
    std::shared_ptr<ui::View> footerView; // made on first use
    std::shared_ptr<ui::Button> exchangeButton;

    // Bar.
    using QOVATableViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    // Table.
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

private:
    static QList<std::shared_ptr<QOVAStyleDataSource>> makeHolders();
    std::shared_ptr<ui::View> makeFooter();
    void openHelp(int helpType, const QString& link);
    ListTabSwitch tabs_;
    // The exchange page was opened: on coming back the unused coupons are
    // loaded again (a code exchanged there added one).
    bool exchangePageOpened_ = false;
};
