#pragma once

#include "content/stars/StarHeader.h"

#include "ui/PagedList.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAViewController.h"

#include "core/UserCounts.h"

#include <QString>

#include <functional>
#include <memory>

namespace ui {
class ScrollView;
class View;
} // namespace ui
class NaviBarView;
class QOVAStyleDataSource;
class QOVAUserData;

// What the public page of a star or brand (StarViewController) and that of a
// runway brand (BrandStarViewController) share: the user shown, whose record
// and first page are asked side by side on appearing; the header built from
// the record, with its taps and follow button; the share; and the paging of
// the user's list, 20 a page, a further page asked near the list's end once
// the first has answered. While the first page is out a spinner strip stands
// under the header. A page sends the request of its list (requestPage), shows
// the end of each load (stopLoading) and what the record changes
// (showRecord, recordFailed).
class StarPageController : public QOVAViewController, public QOVAFansDataDelegate {
public:
    static constexpr int kPageSize = 20;
    // The word of a user whose list answered empty.
    static inline const QString kEmptyText = QStringLiteral("啊哦，该用户很害羞，还没有分享任何搭配呢~");

    ~StarPageController() override;

    qint64 userId = 0;
    int userType = 0;
    std::shared_ptr<QOVAUserData> userData;
    std::shared_ptr<QOVAStyleDataSource> dataSource;
    std::shared_ptr<NaviBarView> naviBar;
    // The header last built (its buttons), for the taps.
    StarHeader header;

    // How the share leaves the page (the user share sheet by default).
    std::function<void(const QString& shareLink, qint64 userId, const QString& imageUrl)> share;

    std::shared_ptr<ui::View> headerView();    // null without a record
    std::shared_ptr<ui::View> animatingView(); // null unless the record is there and the list never answered

    void getUserData();
    PagedList& paging() { return paging_; }
    void refreshData();
    void loadMoreData();

    void tapTheFans();
    void tapTheIntroduction();
    void tapTheDiscuss();
    // A comment was posted on the user's board.
    virtual void userDoComment() = 0;

    void viewWillAppear(bool animated) override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    using QOVAViewController::implements;

    bool implements(QOVAFansDataDelegate::Op) const override { return true; }
    void upDataFollowStatusWithUserId(qint64 userId, bool follow) override;

protected:
    // `spinnerHeight`: the first page's spinner strip's height.
    StarPageController(qint64 userId, int userType, StarHeader::Layout layout, double spinnerHeight, PagedList::Rules rules);

    // The record came: the page shows it (the header is built again on demand).
    virtual void showRecord() = 0;
    // The record could not be loaded: after the tip, the spinner stopped.
    virtual void recordFailed() {}
    // Asks the next page when the list, once answered, is scrolled within 30
    // points of its end.
    void loadMoreNearEnd(ui::ScrollView& scrollView);

    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> animatingView_;
    PagedList paging_;

private:
    StarHeader::Layout layout_;
    double spinnerHeight_;
    // Only the newest ask of the record is shown; a follow or a like that
    // moved the user's counts asks it again.
    int recordAsk_ = 0;
    usercounts::Watch countsWatch_;
};
