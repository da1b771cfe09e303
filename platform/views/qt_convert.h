#pragma once

#include "platform/views/geometry.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace ui {

// Conversions between view geometry and Qt's, for drawing code.

inline QPointF toQPointF(Point p) { return {p.x, p.y}; }
inline QSizeF toQSizeF(Size s) { return {s.width, s.height}; }
inline QRectF toQRectF(const Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
inline QTransform toQTransform(const Transform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

inline Point fromQPointF(const QPointF& p) { return {p.x(), p.y()}; }
inline Size fromQSizeF(const QSizeF& s) { return {s.width(), s.height()}; }
inline Rect fromQRectF(const QRectF& r) { return {{r.x(), r.y()}, {r.width(), r.height()}}; }

} // namespace ui
