#pragma once

// Garments drawn for what they are: each garment key of the generated data
// as a shape of its own in its colour, alone (a goods picture) or worn by a
// standing figure (an outfit picture).

#include "picture_address.h"

#include <QColor>
#include <QList>
#include <QStringList>

class QPainter;

namespace demo {

// Every key drawn as its own shape: tops, skirts and dresses, trousers,
// shoes, bags and accessories.
const QStringList& garmentKeys();

// The garment alone, in a 300 x 400 box on a clear background (painted by
// the caller), with the look its key carries (garment_look.h). An unknown
// key draws a plain folded garment.
void paintGarment(QPainter& p, const QString& key, const QColor& colour);

// A standing woman in a 300 x 450 box wearing the garments (unknown keys are
// left out; a figure missing a top, a bottom or shoes gets plain ones).
// `looks` picks skin and hair.
void paintDressedFigure(QPainter& p, const QList<Garment>& garments, quint32 looks);

} // namespace demo
