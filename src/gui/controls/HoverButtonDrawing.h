#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;

// How a hover button looks: a rounded outline, a face shaded from white at the top, orange
// edges while the mouse rests on it, blue edges and a dotted rectangle while it has the focus.
struct HoverButtonLook {
    QString text; // "&" marks the underlined letter
    QFont font;
    QColor textColour = Qt::black;
    QColor disabledTextColour = QColor(160, 160, 160);
    bool hover = false;
    bool focus = false;
    bool pressed = false; // the left mouse button is held down on it
    bool enabled = true;

    static const QColor Outline;
    // Shade 0 (white) to 63 of the face; the shades run to blue less when the mouse is away.
    static QColor faceShade(int shade, bool hover);
};

void drawHoverButton(QPainter &painter, const QRect &rect, const HoverButtonLook &look);
