// The star and runway brand pages' common part: the record's load, the header
// and spinner strip, the paging and the header's taps.

#include "content/stars/StarPageController.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "app/QOVAShareUtils.h"
#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/scroll_view.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"

namespace {

// The strip under the header while the first page loads: screen-wide,
// `height` high, a grey spinner 5 from its top.
std::shared_ptr<ui::View> firstPageSpinnerStrip(double height)
{
    const double w = device::info().screenWidth;
    auto strip = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, height}});
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner->setFrame({{(w - 30) / 2, 5}, {30, 30}});
    spinner->startAnimating();
    strip->addSubview(spinner);
    return strip;
}

} // namespace

StarPageController::StarPageController(qint64 uid, int type, StarHeader::Layout layout, double spinnerHeight,
                                       PagedList::Rules rules)
    : userId(uid)
    , userType(type)
    , dataSource(std::make_shared<QOVAStyleDataSource>())
    , paging_(rules)
    , layout_(layout)
    , spinnerHeight_(spinnerHeight)
{
    share = [](const QString& link, qint64 viewUserId, const QString& imageUrl) {
        QOVAShareUtils::showShareUserWithShareLink(link, viewUserId, imageUrl);
    };
    // The header's counts (粉丝) are the service's: asked again after each
    // change that moved them, at once while the page shows, else on appearing.
    countsWatch_ = usercounts::Watch([this] { return isViewInWindow(); },
                                     [this](const usercounts::Moved& moved) {
                                         if (userData && moved.has(userId))
                                             getUserData();
                                     });
}

StarPageController::~StarPageController() = default;

void StarPageController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    if (!userData)
        getUserData();
    else
        countsWatch_.appearing();
    if (!dataSource->isRequested)
        refreshData();
}

void StarPageController::getUserData()
{
    waitingView()->startAnimating();
    countsWatch_.asked();
    const int ask = ++recordAsk_;
    std::weak_ptr<StarPageController> weak = std::static_pointer_cast<StarPageController>(shared_from_this());
    QOVADotNetAPIManager::getUserInfoWithUserId(userId, [weak, ask](const std::shared_ptr<QOVAUserData>& record,
                                                                    const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self || ask != self->recordAsk_)
            return;
        if (error || !record) {
            // Two seconds on, the service's message (if any) is tipped and,
            // if the page is still there, its spinner stops.
            const QString message = error ? QOVADotNetClient::displayText(*error) : QString();
            base::after(2.0, [weak, message] {
                if (!message.isEmpty())
                    CommonUtils::popTipWithMessage(message);
                if (auto page = weak.lock()) {
                    page->waitingView()->stopAnimating();
                    page->recordFailed();
                }
            });
            return;
        }
        if (self->naviBar)
            self->naviBar->setTitle(record->naviTitle);
        self->waitingView()->stopAnimating();
        self->userData = record;
        if (self->naviBar && self->naviBar->rightButton)
            self->naviBar->rightButton->setHidden(record->shareLink.isEmpty());
        self->showRecord();
    });
}

void StarPageController::refreshData()
{
    paging_.refresh();
}

void StarPageController::loadMoreData()
{
    paging_.loadMore();
}

void StarPageController::loadMoreNearEnd(ui::ScrollView& scrollView)
{
    // The paging asks nothing while a page loads or once the list is complete.
    if (!dataSource->isRequested)
        return;
    const double y = scrollView.contentOffset().y;
    if (y > 0 && y + scrollView.height() > scrollView.contentSize().height - 30)
        loadMoreData();
}

std::shared_ptr<ui::View> StarPageController::headerView()
{
    if (headerView_ || !userData)
        return headerView_;
    header = starpages::buildHeaderOf(std::static_pointer_cast<StarPageController>(shared_from_this()), layout_);
    headerView_ = header.view;
    return headerView_;
}

std::shared_ptr<ui::View> StarPageController::animatingView()
{
    if (animatingView_ || !userData || dataSource->isRequested)
        return animatingView_;
    animatingView_ = firstPageSpinnerStrip(spinnerHeight_);
    return animatingView_;
}

void StarPageController::tapTheFans()
{
    starpages::openFansOf(*this);
}

void StarPageController::tapTheIntroduction()
{
    starpages::openIntroductionOf(*this);
}

void StarPageController::tapTheDiscuss()
{
    starpages::openDiscussionOf(*this);
}

void StarPageController::upDataFollowStatusWithUserId(qint64 uid, bool follow)
{
    // The header's button follows by itself; the record keeps what it shows,
    // so a header rebuilt later (after a comment) shows the same state.
    if (userData && userData->userId == uid)
        userData->isFollowed = follow;
}

bool StarPageController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}
