#pragma once

// The pictures of the outfit category page's tiles ("/img/category/<file>"):
// one per style, occasion and figure the page offers. Each carries its word
// (set in Noto Sans CJK, in the left part of the picture) and a dressed
// figure of its own in the right part, on a ground of its colour, so that
// 日系 and 韩系 are told apart before a tap. Drawn at the tile's own
// proportions (short, tall or wide, as the page lays them out), so that the
// page's aspect fill cuts nothing off.

#include "picture_maker.h"

#include <QSize>
#include <QString>

#include <optional>

namespace demo {

struct CategoryTile;

// The tile whose picture the path names ("/img/category/riji.jpg"), or none.
const CategoryTile* categoryTileFor(const QString& path);

// The tile's size without a thumbnail query: twice its points on a phone
// 320 points wide.
QSize categoryTileSize(const CategoryTile& tile);

// The tile's picture at the size (a JPEG).
DrawnPicture drawCategoryTile(const CategoryTile& tile, QSize size);

} // namespace demo
