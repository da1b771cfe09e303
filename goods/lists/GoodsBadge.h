#pragma once

#include <QtGlobal>

#include <memory>

namespace ui {
class ImageView;
}

// The platform service badge on a goods picture: the start-up badge list's
// picture for the id, 20 points wide and as tall as its proportions give
// (at least 2). Shown only for an id above 0 that the list knows; the
// caller hides the badge before every fill.
void showGoodsBadge(ui::ImageView& badge, qint64 iconId);
