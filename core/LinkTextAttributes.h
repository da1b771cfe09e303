#pragma once

#include "platform/views/color.h"

#include <optional>

// The text attributes of a tappable link, for whatever link label shows them
// (CommonUtils::linkAttributesDictionary() and activeLinkAttributesDictionary()).
struct LinkTextAttributes {
    ui::Color foregroundColor;
    bool underline = false;
    std::optional<ui::Color> backgroundFillColor; // pressed links only
    double backgroundCornerRadius = 0;
};
