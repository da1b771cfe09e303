#include "app/PlaceholderScreen.h"

#include "ui/NaviBarView.h"

#include "platform/views/view.h"

PlaceholderScreen::PlaceholderScreen(const QString& title)
    : placeholderTitle_(title)
{
}

void PlaceholderScreen::viewDidLoad()
{
    // The base class sets up its view first, so the bar is added to a view that is already there.
    QOVAViewController::viewDidLoad();
    auto bar = NaviBarView::create(0, 0);
    bar->setTitle(placeholderTitle_);
    view()->addSubview(bar);
}
