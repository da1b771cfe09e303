#pragma once

#include "platform/base/user_defaults.h"
#include "platform/views/color.h"
#include "platform/views/image.h"

#include <QString>

// What the parts of DressPlanningViewController (its views, its table, its
// requests and intro, its place and weather, its actions) share.
namespace dressplanning {

inline const ui::Color kViolet = ui::Color::rgb255(163, 93, 253);
inline constexpr double kVeilAlpha = 0.85;

base::UserDefaults& settings();
double planWidth();
double planHeight();
// The picture of the file, tinted violet.
ui::Image violet(const QString& file);

} // namespace dressplanning
