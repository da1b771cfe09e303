#pragma once

// The picture of goods just put into the cart flying into the cart button:
// it swells for 0.3 s to 66 points at a third of the screen height `H`,
// settles for 0.2 s to 60 points, then follows one quadratic curve to `end`
// (bending through the picture's x and the cart's y), shrinking to half and
// fading, in 0.55 s. The caller takes the picture away afterwards.

#include "platform/views/geometry.h"

#include <memory>

namespace ui {
class View;
}

void flyIntoCart(const std::shared_ptr<ui::View>& picture, double H, ui::Point end);
