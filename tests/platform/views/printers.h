/*
 * Stream operators that GoogleTest uses to print view geometry values when an assertion fails.
 * Each one writes its fields in a fixed bracketed form, for example an IndexPath as [section,
 * row].
 */
#pragma once

// Readable failure messages for view geometry in GoogleTest assertions.

#include "platform/views/geometry.h"
#include "platform/views/index_path.h"
#include "platform/views/keyboard.h"

#include <ostream>

namespace ui {

inline std::ostream& operator<<(std::ostream& os, const Point& p)
{
    return os << '(' << p.x << ", " << p.y << ')';
}

inline std::ostream& operator<<(std::ostream& os, const Size& s)
{
    return os << s.width << " x " << s.height;
}

inline std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    // Origin first, then size, in one flat tuple rather than nesting the Point and Size forms.
    return os << '(' << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ')';
}

inline std::ostream& operator<<(std::ostream& os, const TextRange& r)
{
    return os << '{' << r.location << ", " << r.length << '}';
}

inline std::ostream& operator<<(std::ostream& os, const IndexPath& p)
{
    return os << '[' << p.section << ", " << p.row << ']';
}

} // namespace ui
