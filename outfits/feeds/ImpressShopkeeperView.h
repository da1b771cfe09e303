#pragma once

#include "outfits/feeds/ImpressVCSyncDelegate.h"

#include "ui/TouchAbleTableView.h"

#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <QVariantMap>

#include <memory>

class QOVAFollowButton;
class QOVAImageView;
class QOVARefreshHeaderView;
class QOVARoundAvatarView;
class QOVARoundAvatarViewDelegate;
class QOVAShopkeeperRankData;
class QOVAStyleDataSource;
namespace ui {
class Button;
class ImageView;
class Label;
}

// A ranked shopkeeper: one outfit picture, avatar, name and follow button,
// and either the description (newcomers) or the fans and likes with a medal
// for the first three places (best sellers). A tap on the card opens the
// shopkeeper's page through the avatar's delegate.
class ImpressShopkeeperCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ImpressShopkeeperCell");
    ImpressShopkeeperCell();

    // "data" the entry, "currentType" 1 or 2, "currentIndex" the place from 1.
    void layoutWithShopkeeperRankData(const std::shared_ptr<QOVAShopkeeperRankData>& data, int currentType,
                                      int currentIndex);
    void imageTap();

    std::shared_ptr<ui::View> card;
    std::shared_ptr<ui::Label> descriptionText;
    std::shared_ptr<ui::Label> fansLabel;
    std::shared_ptr<ui::Label> likeLabel;
    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<QOVAFollowButton> followButton;
    std::shared_ptr<ui::ImageView> shopKeeperTagView;
    std::shared_ptr<QOVAImageView> suitImageView;
};

// The "店主榜" page of the outfits tab: the newcomers (type 1) and best
// sellers (type 2) rankings of "business.getRanking", switched by two
// buttons. Each ranking has its own holder, cache and loading flags, so both
// may load at once; a reply always lands in the ranking it was asked for.
class ImpressShopkeeperView : public TouchAbleTableView,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 228;
    static constexpr double kErrorTipDelay = 2.0;

    static std::shared_ptr<ImpressShopkeeperView> create(const ui::Rect& frame);
    explicit ImpressShopkeeperView(const ui::Rect& frame);
    ~ImpressShopkeeperView() override;

    std::shared_ptr<QOVAStyleDataSource> dataSourceNew;
    std::shared_ptr<QOVAStyleDataSource> dataSourceHot;
    std::weak_ptr<ImpressVCSyncDelegate> syncDelegate;
    // Taps on the cards (the tab home's user page handler).
    std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate;
    std::shared_ptr<QOVARefreshHeaderView> refreshHeader;
    std::shared_ptr<ui::Button> newlyButton;
    std::shared_ptr<ui::Button> hotButton;
    std::shared_ptr<ui::Button> moreShopperButton;

    // The shown ranking's holder (never null).
    std::shared_ptr<QOVAStyleDataSource> currentDataSource();
    int currentType() { return currentDataSource() == dataSourceHot ? 2 : 1; }

    // Page contract of the tab home.
    void willSwipeIn();
    void willSwipeOut();
    void refreshView();
    void refreshData();

    void newListPressed();
    void hotListPressed();
    void moreShopperButtonAction();

    // Table.
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& target) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

private:
    void switchTo(const std::shared_ptr<QOVAStyleDataSource>& list);
    void startLoading();
    void rankingDone(const std::shared_ptr<QOVAStyleDataSource>& list,
                     const QList<std::shared_ptr<QOVAShopkeeperRankData>>& entries, bool failed, const QString& message);
    void stopLoadingWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& list);
    void springBack();
    void hideBars(bool animated, bool hidden);
    std::shared_ptr<ui::View> tipView() const;

    std::shared_ptr<QOVAStyleDataSource> current_;
};
