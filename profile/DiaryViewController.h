#pragma once

// A user's page in one of three modes: the full page (cover, avatar, name,
// signature, follow button, the counts bar, a count line and the user's
// outfits, or the liked outfits of a user who published none), the diary
// (the signed-in user's own outfits with a camera button) and the liked list
// (the liked outfits narrowed by a category from the filter).

#include "profile/QOVAFilterViewController.h"

#include "outfits/feeds/ImpressCollectionCell.h"
#include "ui/PagedList.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/TouchAbleCollectionView.h"

#include "content/runway/TStageCell.h"

#include "ui/ScreenDirectory.h"

#include "api/QOVAServiceRecordTypes.h"
#include "core/UserCounts.h"
#include "platform/base/notification_center.h"
#include "platform/views/alert_view.h"

#include <QByteArray>
#include <QString>

#include <memory>

class LoginTipView;
class QOVAImageView;
class QOVALoadMoreCell;
class QOVAStyleDataSource;
class QOVASuitData;
class QOVAUserData;
namespace ui {
class Label;
}

class DiaryViewController : public QOVAViewController,
                            public WFCollectionViewDataSource,
                            public WFCollectionViewDelegate,
                            public ui::ScrollViewDelegate,
                            public QOVASelectSuitDelegate,
                            public QOVACollectSuitDelegate,
                            public QOVAGridCellDelegate,
                            public QOVAFilterViewDelegate,
                            public ui::ActionSheetDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr double kFailureDelay = 2.0;
    static constexpr int kCoverTag = -1336;
    static constexpr int kAvatarTag = 304;
    static constexpr int kAvatarSheetTag = 301;
    static constexpr int kCoverSheetTag = 302;

    // The page of a user (0: the signed-in user).
    explicit DiaryViewController(qint64 userId);
    // With collectList the liked list of the user.
    DiaryViewController(qint64 userId, bool collectList);
    ~DiaryViewController() override;

    bool isDiary = false; // set before the view loads
    std::shared_ptr<QOVAStyleDataSource> dataSource;
    std::shared_ptr<QOVAUserData> userData;
    QString categoryName;
    bool dataChanged = false;
    int imageDestination = 0; // 0 avatar, 1 cover

    qint64 userId() const { return userId_; }
    bool isSelf() const { return isSelf_; }
    bool isCollectList() const { return isCollectList_; }
    // Liked outfits are listed (liked-list mode, or a profile without own outfits).
    bool showsLikedOutfits() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void getUserData();
    void refreshData();
    void loadMoreData();
    // Sends the request of one page; the reply goes back to paging_.
    void loadDiaryListWithPage(const PagedList::Ask& ask);
    void getDiaryListSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVASuitData>>& suits);
    // A load is over: the waiting view, the spinner strip and (after a
    // further page) the footer's spinner stop; the footer tells whether more
    // may come.
    void stopLoading(bool refreshed);
    void reloadCollectionViewWithHeaderChanged(bool headerChanged);

    void followDetail();
    void fansDetail();
    void personalInformation();
    void didTouchUpInsideAtBgView();
    void openAvatarSheet();
    // The cropped picture for the cover or the avatar (imageDestination).
    void passImageValue(const ui::Image& image);

    // Pieces of the page, for the screens that open from it and the tests.
    std::shared_ptr<TouchAbleCollectionView> collectionView() const { return collectionView_.lock(); }
    std::shared_ptr<NaviBarView> naviBarView() const { return naviBarView_.lock(); }
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    std::shared_ptr<ui::View> userHeaderView() const { return userHeaderView_; }
    std::shared_ptr<ui::View> infoButtonView() const { return infoButtonView_; }
    std::shared_ptr<ui::View> suitCountView() const { return suitCountView_; }
    std::shared_ptr<ui::View> nonDataTipView() const { return nonDataTipView_; }
    std::shared_ptr<LoginTipView> loginTipView() const { return loginTipView_; }
    std::shared_ptr<ui::View> animatingView() const { return animatingView_; }
    std::shared_ptr<ui::ActionSheet> actionSheet() const { return sheet_; }
    // The count line's text ("" when none is made).
    QString suitCountText() const;
    // The empty tip's text for the mode.
    QString emptyTipText() const;
    // Whether the page is another user's now.
    bool isAnotherUser() const;

    // The count line's text by the rules (empty when its count is 0).
    static QString countLineText(bool diary, const QOVAUserData& user);

    // Bar
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;

    // Waterfall
    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Outfit cells, the detail pager and the viewer
    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    void didDeleteSuit() override;
    bool implements(QOVAGridCellDelegate::Op op) const override;
    void touchInSuitPic(const std::shared_ptr<QOVASuitData>& suit) override;

    // Filter
    void didSelectCategory(const std::optional<QString>& name) override;

    // Picture source sheet
    bool implements(ui::ActionSheetDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

    using QOVAViewController::implements;

private:
    std::shared_ptr<DiaryViewController> self();
    void setUpBar();
    void placeInHeader(const std::shared_ptr<ui::View>& part);
    std::shared_ptr<ui::View> makeUserHeader();
    std::shared_ptr<ui::View> makeInfoButtons();
    std::shared_ptr<ui::View> makeCountLine();
    std::shared_ptr<ui::View> makeEmptyTip();
    std::shared_ptr<ui::View> makeLoadingView();
    bool avatarShow() const;
    void openSuitDetail(const std::shared_ptr<QOVASuitData>& suit);
    // Tips 2 s later and ends the load, unless another category was chosen
    // meanwhile.
    void failList(const QString& message, bool liked, const PagedList::Ask& ask);
    void showPictureInHeader(int destination, const QByteArray& data);

    qint64 userId_ = 0;
    bool isSelf_ = false;
    // The user is being asked (getUserData until its answer).
    bool loadingUser_ = false;
    // Only the newest ask of the user is shown: an older answer may carry
    // counts from before a later change.
    int userAsk_ = 0;
    // Asks the user again after a change of the counts shown.
    usercounts::Watch countsWatch_;
    bool isCollectList_ = false;
    // Only the newest ask counts: a page asked under the category left is
    // never listed, nor cached, as another's.
    PagedList paging_{{.pageSize = kPageSize}};
    std::weak_ptr<TouchAbleCollectionView> collectionView_;
    std::weak_ptr<NaviBarView> naviBarView_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::shared_ptr<ui::View> userHeaderView_;
    std::shared_ptr<ui::View> infoButtonView_;
    std::shared_ptr<ui::View> suitCountView_;
    std::shared_ptr<ui::View> animatingView_;
    std::shared_ptr<ui::View> nonDataTipView_;
    std::shared_ptr<LoginTipView> loginTipView_;
    std::shared_ptr<ui::Label> suitCountLabel_;
    std::shared_ptr<ui::ActionSheet> sheet_;
    screens::Screen picker_;
};
