/*
 * Shows the outfit list of one age category, chosen by suitSpecType_, under its own navigation bar
 * with a share button. viewDidLoad replaces the base's bar and sets the title once, so the type
 * must be set before the view loads. requestPage sends each page request to the type's loader. The
 * reply handler keeps the share link from page 1 and hands outfits or errors to the base's
 * loadSuitDataSuccess and failLoading.
 */
#include "outfits/feeds/QOVASpecTagSuitListViewController.h"

#include "app/QOVAShareUtils.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/QOVAStyleDataSource.h"

namespace {

// Types other than 1 and 2 get an empty name; the title and the share text treat an empty name as
// unknown.
QString ageName(int type)
{
    switch (type) {
    case 1: return QStringLiteral("Girl");
    case 2: return QStringLiteral("Lady");
    default: return {};
    }
}

} // namespace

void QOVASpecTagSuitListViewController::viewDidLoad()
{
    QOVASuitListViewController::viewDidLoad();
    // The base's bar, if any, is removed so that only this one shows.
    if (auto old = naviBarView.lock())
        old->removeFromSuperview();
    auto bar = NaviBarView::create(1, 2);
    // Uses shared_from_this, so the controller must be owned by a shared_ptr.
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(
        std::static_pointer_cast<QOVASpecTagSuitListViewController>(shared_from_this()));
    view()->addSubview(bar);
    naviBarView = bar;
    nameForNavbar();
}

void QOVASpecTagSuitListViewController::nameForNavbar()
{
    // For an unknown type the bar keeps its default title.
    if (auto bar = naviBarView.lock(); bar && !ageName(suitSpecType_).isEmpty())
        bar->setTitle(ageName(suitSpecType_));
}

void QOVASpecTagSuitListViewController::requestPage(const PagedList::Ask& ask)
{
    switch (suitSpecType_) {
    case 1: loadTagGirlDataWithPage(ask); break;
    case 2: loadTagWomanDataWithPage(ask); break;
    default:
        // Nothing to ask for: the load ends at once, so the screen stays usable.
        paging().failed(ask);
        break;
    }
}

void QOVASpecTagSuitListViewController::loadTagGirlDataWithPage(const PagedList::Ask& ask)
{
    loadAgeCategoryPage(ask, 1);
}

void QOVASpecTagSuitListViewController::loadTagWomanDataWithPage(const PagedList::Ask& ask)
{
    loadAgeCategoryPage(ask, 2);
}

void QOVASpecTagSuitListViewController::loadAgeCategoryPage(const PagedList::Ask& ask, int ageCategory)
{
    // Captured weakly, so a reply that arrives after the screen has gone is dropped.
    std::weak_ptr<QOVASpecTagSuitListViewController> weak =
        std::static_pointer_cast<QOVASpecTagSuitListViewController>(shared_from_this());
    // Pages of 20 outfits.
    QOVADotNetAPIManager::getListByAgeCategoryWithPage(
        ask.page, 20, ageCategory, [weak, ask](const QOVASuitList& suits, const QString& shareLink, const DotNetError& error) {
            auto self = weak.lock();
            // Replies to an ask that is no longer current, such as one replaced by a newer
            // refresh, are ignored.
            if (!self || !self->paging().isCurrent(ask))
                return;
            if (error) {
                self->failLoading(ask, error->message);
                return;
            }
            // Only page 1 sets the link, so later pages do not overwrite it.
            if (ask.page == 1)
                self->setShareLink(shareLink);
            self->loadSuitDataSuccess(ask, suits);
        });
}

bool QOVASpecTagSuitListViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adds the right-button press to whatever the base already answers.
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVASuitListViewController::implements(op);
}

QString QOVASpecTagSuitListViewController::shareContent() const
{
    const QString name = ageName(suitSpecType_);
    return name.isEmpty() ? QString() : QStringLiteral("我很喜欢%1的搭配, 你也一起来看看吧").arg(name);
}

void QOVASpecTagSuitListViewController::naviBarRightPressed(ui::Button&)
{
    QString picture;
    // The share picture comes from the first listed item if it is an outfit; otherwise it stays
    // empty.
    if (auto first = std::dynamic_pointer_cast<QOVASuitData>(dataSource()->listArray().value(0)))
        picture = first->picUrl;
    QOVAShareUtils::showShareTagWithShareLink(shareLink_, shareContent(), picture);
}
