/*
 * Lists the recommended apps in a table, one page at a time, through the inherited paging helper.
 * The constructor sets the page rules, viewDidLoad asks for the first page, and requestPage
 * fetches each page asked for and hands the result back to paging, which fills the data source's
 * list. LinkAppCell draws a row with a rounded icon, the app's name and the reason it is
 * recommended. Once ten or more apps are listed, the row count adds one row that the base class's
 * cell method fills and that cannot be selected. A tap on an app row keeps that app in
 * tempLinkAppData and hands it to the shared LinkAppAsker.
 */
#include "account/MoreApplicationsViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

LinkAppCell::LinkAppCell() : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, kReuseIdentifier)
{
    // This frame is only a starting point: layoutSubviews centres the icon vertically on every
    // layout.
    mImageView = std::make_shared<QOVAImageView>(ui::Rect{15, 11, 48, 48});
    mImageView->layer().setCornerRadius(9);
    mImageView->setClipsToBounds(true);
    mImageView->layer().setBorderWidth(0.2);
    mImageView->layer().setBorderColor(ui::Color::rgb255(51, 51, 51, 0.5));
    contentView()->addSubview(mImageView);
    textLabel()->setFont(ui::Font::systemFont(15));
    textLabel()->setBackgroundColor(ui::Color::clear());
    detailTextLabel()->setFont(ui::Font::systemFont(12));
    detailTextLabel()->setBackgroundColor(ui::Color::clear());
    detailTextLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
    detailTextLabel()->setNumberOfLines(0);
    auto selected = std::make_shared<ui::View>();
    selected->setBackgroundColor(ui::Color::rgb255(102, 102, 102, 0.4));
    setSelectedBackgroundView(selected);
}

LinkAppCell::~LinkAppCell() = default;

void LinkAppCell::setImageURL(const QString& url)
{
    mImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(url));
}

void LinkAppCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const double rowHeight = height();
    const double rowWidth = width();
    // The icon is centred in the row: a 70-point row puts it at y 11. The text starts at x 78,
    // which is the icon's 15 + 48 plus a 15-point gap.
    mImageView->setFrame({15, (rowHeight - 48) / 2, 48, 48});
    textLabel()->setFrame({78, mImageView->top(), rowWidth - 110, 17});
    // The reason goes 4 points under the 17-point name. It is capped at 28 points high even though
    // the label allows any number of lines.
    detailTextLabel()->setFrame({78, textLabel()->bottom() + 4, rowWidth - 90, 28});
}

MoreApplicationsViewController::MoreApplicationsViewController()
{
    // A page is listed whole, as the service sends it.
    paging().setRules({.pageSize = kPageSize, .keepsRepeats = true});
}

MoreApplicationsViewController::~MoreApplicationsViewController() = default;

void MoreApplicationsViewController::viewDidLoad()
{
    QOVATableViewController::viewDidLoad();
    trackedViewName = QStringLiteral("设置更多应用页面");
    // The bar is held weakly and may be gone; the right button is hidden because this screen has
    // no action for it.
    if (auto bar = naviBarView.lock()) {
        if (bar->rightButton)
            bar->rightButton->setHidden(true);
        bar->setTitle(QStringLiteral("应用推荐"));
    }
    waitingView()->startAnimating();
    // The first page, asked as the next page of none: the waiting view
    // shows it coming, not the pull header.
    paging().setHolder(dataSource());
    paging().loadMore();
}

QList<std::shared_ptr<LinkAppData>> MoreApplicationsViewController::apps() const
{
    QList<std::shared_ptr<LinkAppData>> out;
    // dataSource() is not const, so const is cast away. The list is only read here.
    auto* self = const_cast<MoreApplicationsViewController*>(this);
    for (const auto& item : self->dataSource()->listArray())
        out << std::static_pointer_cast<LinkAppData>(item);
    return out;
}

void MoreApplicationsViewController::requestPage(const PagedList::Ask& ask)
{
    std::weak_ptr<MoreApplicationsViewController> weak =
        std::static_pointer_cast<MoreApplicationsViewController>(shared_from_this());
    QOVADotNetAPIManager::getRecLinkAppsWithPage(
        ask.page, ask.pageSize, [weak, ask](const QList<std::shared_ptr<LinkAppData>>& list, const std::optional<net::Error>& error) {
            auto screen = weak.lock();
            // Replies for an ask that paging no longer counts as current are dropped, as are
            // replies that arrive after the screen is gone.
            if (!screen || !screen->paging().isCurrent(ask))
                return;
            // The waiting view was started for the first page only, but stopping it on every reply
            // is harmless.
            screen->waitingView()->stopAnimating();
            if (error) {
                // The page is asked again by the next scroll.
                screen->paging().failed(ask);
                CommonUtils::popTipWithMessage(QOVADotNetClient::displayText(*error));
                return;
            }
            // A refresh replaces the list; an empty page, and only that, ends it.
            screen->paging().loaded(ask, list);
        });
}

int MoreApplicationsViewController::numberOfRowsInSection(ui::TableView&, int)
{
    const int count = int(dataSource()->listArray().size());
    // The extra row only appears from ten apps on: 9 apps give 9 rows, and 20 give 21, with the
    // 21st being the load-more row.
    return count >= 10 ? count + 1 : count;
}

std::shared_ptr<ui::TableViewCell> MoreApplicationsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                         ui::IndexPath indexPath)
{
    // The base class gets the first say and returns a cell only for its own row, the load-more
    // one; every other row falls through to the app cell.
    if (auto more = QOVATableViewController::cellForRowAtIndexPath(table, indexPath))
        return more;
    auto cell = std::dynamic_pointer_cast<LinkAppCell>(table.dequeueReusableCellWithIdentifier(LinkAppCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<LinkAppCell>();
    // value() gives an empty pointer for a row outside the list; the cell is then returned with no
    // new texts.
    const auto app = std::static_pointer_cast<LinkAppData>(dataSource()->listArray().value(indexPath.row));
    if (app) {
        cell->textLabel()->setText(app->linkName);
        cell->detailTextLabel()->setText(app->reason);
        cell->setImageURL(app->linkPic);
    }
    return cell;
}

std::optional<ui::IndexPath> MoreApplicationsViewController::willSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    // The load-more row takes no taps.
    if (path.row >= dataSource()->listArray().size())
        return std::nullopt;
    return path;
}

void MoreApplicationsViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    // The row is deselected with animation so its grey selected background only flashes.
    table.deselectRowAtIndexPath(indexPath, true);
    // This repeats the willSelect guard, so a tap on the load-more row never reaches the asker.
    if (indexPath.row >= dataSource()->listArray().size())
        return;
    // The chosen app is kept on the screen as well as handed to the asker, which asks before the
    // address leaves.
    tempLinkAppData = std::static_pointer_cast<LinkAppData>(dataSource()->listArray().value(indexPath.row));
    asker->ask(tempLinkAppData);
}
