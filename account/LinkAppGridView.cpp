/*
 * Shows recommended apps in a grid two tiles per row, each tile with an icon, name and reason.
 * Tapping a filled tile asks, through an alert, whether to download the app, and confirming opens
 * its link. create builds the view and then gives every tile a tap recognizer. requestLinkAppData
 * fetches the first page of kTiles apps once; tiles start hidden and only those the reply fills
 * are shown.
 */
#include "account/LinkAppGridView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"
#include "platform/device/url_opener.h"
#include "platform/views/font.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "ui/QOVAImageView.h"

#include <QUrl>

// Remembers the app so the alert's answer can find its link; the alert only holds this asker
// weakly as its delegate.
void LinkAppAsker::ask(const std::shared_ptr<LinkAppData>& app)
{
    asked = app;
    // With a null app the name in the question is empty.
    alert = std::make_shared<ui::AlertView>(QStringLiteral("是否去下载 %1").arg(app ? app->linkName : QString()),
                                            QString(), std::weak_ptr<ui::AlertViewDelegate>(weak_from_this()), kYes,
                                            QStringList{kNo});
    alert->show();
}

void LinkAppAsker::clickedButtonAtIndex(ui::AlertView&, int index)
{
    // Index 0 is taken as the confirming button; an app with an empty link opens nothing.
    if (index == 0 && asked && !asked->linkUrl.isEmpty())
        device::openURL(QUrl(asked->linkUrl));
}

LinkAppGridCell::LinkAppGridCell(const ui::Rect& frame) : ui::View(frame)
{
    // Hidden until a reply gives this tile an app.
    setHidden(true);
    setUserInteractionEnabled(true);
    imageView = std::make_shared<QOVAImageView>(ui::Rect{10, 10, 42, 42});
    imageView->layer().setCornerRadius(9);
    imageView->setClipsToBounds(true);
    addSubview(imageView);
    auto label = [this](const ui::Rect& frame, double size, int grey) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setFont(ui::Font::systemFont(size));
        l->setTextColor(ui::Color::rgb255(grey, grey, grey));
        l->setTextAlignment(ui::TextAlignment::Left);
        l->setBackgroundColor(ui::Color::clear());
        l->setUserInteractionEnabled(false);
        addSubview(l);
        return l;
    };
    // The name is one line cut at the tail; the reason below gets two smaller, lighter lines.
    titleLabel = label({61, 11, 90, 12}, 12, 51);
    titleLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    descriptionLabel = label({61, 30, 90, 22}, 9, 153);
    descriptionLabel->setNumberOfLines(2);
}

LinkAppGridCell::~LinkAppGridCell() = default;

// A null app clears the stored app but leaves the old icon and texts, and taps then do nothing.
void LinkAppGridCell::layoutWithLinkAppData(const std::shared_ptr<LinkAppData>& app)
{
    linkAppData = app;
    if (!app)
        return;
    imageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(app->linkPic));
    titleLabel->setText(app->linkName);
    descriptionLabel->setText(app->reason);
}

void LinkAppGridCell::appTapped()
{
    if (linkAppData)
        asker->ask(linkAppData);
}

std::shared_ptr<LinkAppGridView> LinkAppGridView::create(const ui::Rect& frame)
{
    auto grid = std::make_shared<LinkAppGridView>(frame);
    for (const auto& cell : grid->cellArray) {
        std::weak_ptr<LinkAppGridCell> weak = cell;
        // The recognizer holds the tile weakly, so it does not keep its own view alive.
        cell->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto tile = weak.lock())
                tile->appTapped();
        }));
    }
    return grid;
}

LinkAppGridView::LinkAppGridView(const ui::Rect& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
    const double W = device::info().screenWidth;
    for (int i = 0; i < kTiles; ++i) {
        // Column from i % 2, row from i / 2; e.g. i = 3 on a 375-point screen gives x = 187.5, y =
        // 60, each tile 160 by 60.
        auto cell = std::make_shared<LinkAppGridCell>(ui::Rect{(i % 2) * W / 2, (i / 2) * 60.0, 160, 60});
        cellArray << cell;
        addSubview(cell);
    }
}

LinkAppGridView::~LinkAppGridView() = default;

void LinkAppGridView::requestLinkAppData()
{
    // Set before the call, so a failed or dropped reply still blocks any later request.
    if (isRequested)
        return;
    isRequested = true;
    std::weak_ptr<LinkAppGridView> weak = std::static_pointer_cast<LinkAppGridView>(shared_from_this());
    QOVADotNetAPIManager::getRecLinkAppsWithPage(
        1, kTiles, [weak](const QList<std::shared_ptr<LinkAppData>>& apps, const std::optional<net::Error>& error) {
            auto grid = weak.lock();
            // If the grid is gone or the call failed, the tiles stay as they were, hidden at
            // first.
            if (!grid || error)
                return;
            for (int i = 0; i < grid->cellArray.size(); ++i) {
                const auto& cell = grid->cellArray[i];
                // A tile the reply has no app for stays hidden.
                cell->setHidden(i >= apps.size());
                // Past the end of the reply, value(i) gives a null app.
                cell->layoutWithLinkAppData(apps.value(i));
            }
        });
}
