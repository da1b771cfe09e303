#pragma once

#include "outfits/feeds/QOVASuitListViewController.h"

#include "ui/WFCollectionView.h"

#include "api/QOVAServiceRecordTypes.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class SwipeGestureRecognizer;
}
class QOVAStyleDataSource;

// The first cell of the newest list: upload an outfit of this kind, and the
// photo tutorial of this kind.
class ShowSuitActionCollectionCell : public WFCollectionViewCell {
public:
    static constexpr double kHeight = 150;
    explicit ShowSuitActionCollectionCell(int columnWidth);
    // The texts of the kind (0 real photos, 1 flat-lays).
    void setSuitFrom(int suitFrom);

    std::shared_ptr<ui::Button> uploadButton;
    std::shared_ptr<ui::Button> tutorialButton;
    std::shared_ptr<ui::ImageView> uploadIcon;
    std::shared_ptr<ui::Label> uploadLabel;
    std::shared_ptr<ui::Label> tutorialLabel;
};

// Users' outfit shows of one kind (0 real photos, 1 flat-lays) in two lists
// switched by the bar's switch or a sideways swipe: the newest uploads (with
// the action cell first) and the best of the week. Each list pages from its
// own service method and keeps its first page in its own cache file; a reply
// always goes to the list it was asked for.
class BeautySuitShowListViewController : public QOVASuitListViewController {
public:
    static constexpr int kPageSize = 20;
    enum ListType { Newly = 0, Weekly = 1 };

    BeautySuitShowListViewController();
    ~BeautySuitShowListViewController() override;

    // Set before the view loads: 0 real photos (any other value but 1 too),
    // 1 flat-lays.
    int suitFrom() const { return suitFrom_; }
    void setSuitFrom(int suitFrom) { suitFrom_ = suitFrom == 1 ? 1 : 0; }
    int currentType() const { return currentType_; }
    void setCurrentType(int type);

    std::shared_ptr<QOVAStyleDataSource> newlyDataSource;
    std::shared_ptr<QOVAStyleDataSource> weeklyDataSource;
    std::weak_ptr<ui::ImageView> buttonBgImageView;
    std::weak_ptr<ui::Button> newlyButton;
    std::weak_ptr<ui::Button> weeklyButton;
    bool dataChanged = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Appearing refreshes by the rule of viewDidAppear only.
    void startLoadData() override {}

    void showNewLy();
    void showWeekly();
    // A right swipe brings the newest list back, a left one the weekly list.
    void handleSwipeFrom(bool rightSwipe);
    void uploadPressed();
    void tutorialPressed();

    void requestPage(const PagedList::Ask& ask) override;
    void loadMoreData() override;
    // A reply for the list it was asked for, taken while its ask is still out.
    void getDataDoneWithArray(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVASuitData>>& suits,
                              const DotNetError& error);
    void endLoad(const PagedList::Ask& ask, PagedList::Change change) override;

    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;

    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;

protected:
    bool showsOwnerRow() const override { return true; }
    std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate() override;

private:
    class SlideFollower;
    // The outfit of a waterfall row (the action cell is row 0 of the newest list).
    std::shared_ptr<QOVASuitData> suitAtRow(int row);
    int actionRows() const { return currentType_ == Newly ? 1 : 0; }
    bool kindFlag() const;
    void clearKindFlag();
    void switchTo(int type);
    void saveCache(const QOVAStyleDataSource& list) const;

    int suitFrom_ = 0;
    int currentType_ = Newly;
    std::shared_ptr<SlideFollower> slideFollower_;
};
