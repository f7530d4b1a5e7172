/*
 * Paints a hover button from a HoverButtonLook: a rounded outline over white, a face shaded row by
 * row inside a two-pixel edge, coloured edge lines when hovered or focused, and the centred text.
 * drawHoverButton saves and restores the painter, so the caller's pen, brush and font are left as
 * they were.
 */
#include "HoverButtonDrawing.h"

#include <QPainter>

namespace
{

// The width and height of a sunken edge of the window system: the face lies inside it.
constexpr int EdgeWidth = 2;
constexpr int EdgeHeight = 2;
// Number of shades, 0 to 63, that drawFace hands to faceShade.
constexpr int ShadeCount = 64;

struct EdgePens {
    QPen left, right, top, bottom;
};

const EdgePens &hoverPens()
{
    // Built once, on first call. The left and right pens are 3 pixels wide; the top and bottom
    // pens are 2.
    static const EdgePens pens{QPen(QColor(250, 196, 88), 3), QPen(QColor(251, 202, 106), 3),
                               QPen(QColor(252, 210, 121), 2), QPen(QColor(229, 151, 0), 2)};
    return pens;
}

const EdgePens &focusPens()
{
    static const EdgePens pens{QPen(QColor(153, 198, 252), 3), QPen(QColor(162, 189, 252), 3),
                               QPen(QColor(162, 201, 255), 2), QPen(QColor(162, 201, 255), 2)};
    return pens;
}

// Rows from white at the top to the darkest shade at the bottom; held down, the other way up.
void drawFace(QPainter &painter, const QRect &inner, const HoverButtonLook &look)
{
    const int t = inner.top();
    const int b = inner.top() + inner.height();
    // Clamped to at least 1, so an empty face does not divide by zero.
    const int h = std::max(1, b - t);
    for (int y = t; y <= b; ++y) {
        // When pressed, rows are mirrored so the dark end lies at the top.
        const int row = look.pressed ? b - (y - t) : y;
        // With h = 20, the row 10 below the top gets shade 10*63/20 = 31. min holds the bottom row
        // at 63.
        const int shade = std::min(ShadeCount - 1, (y - t) * (ShadeCount - 1) / h);
        painter.fillRect(QRect(inner.left(), row, inner.width(), 1),
                         HoverButtonLook::faceShade(shade, look.hover));
    }
}

void drawEdges(QPainter &painter, const QRect &inner, const HoverButtonLook &look)
{
    // Hover wins over focus: a focused button under the mouse gets the orange pens and no dotted
    // rectangle.
    const bool focusOnly = look.focus && !look.hover;
    const EdgePens &pens = focusOnly ? focusPens() : hoverPens();
    const int l = inner.left();
    const int t = inner.top();
    const int r = inner.left() + inner.width();
    const int b = inner.top() + inner.height();
    const auto line = [&painter](const QPen &pen, QPoint from, QPoint to) {
        painter.setPen(pen);
        painter.drawLine(from, to);
    };
    line(pens.left, QPoint(l, b - 1), QPoint(l, t + 1));
    line(pens.right, QPoint(r - 1, b - 1), QPoint(r - 1, t));
    line(pens.top, QPoint(l - 1, t), QPoint(r - 1, t));
    line(pens.bottom, QPoint(l, b), QPoint(r - 1, b));
    if (focusOnly) {
        QPen dotted(Qt::black, 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }
}

} // namespace

const QColor HoverButtonLook::Outline(50, 100, 160);

QColor HoverButtonLook::faceShade(int shade, bool hover)
{
    // Shade 63 gives red and green of 224, and blue of 192 when hovered or 243 when not.
    const int redGreen = 255 - shade / 2;
    return QColor(redGreen, redGreen, hover ? 255 - shade : 255 - shade / 5);
}

void drawHoverButton(QPainter &painter, const QRect &rect, const HoverButtonLook &look)
{
    painter.save();
    painter.setPen(QPen(HoverButtonLook::Outline, 1));
    painter.setBrush(Qt::white);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so the line is drawn crisp.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    const QRect inner = rect.adjusted(EdgeWidth, EdgeHeight, -EdgeWidth, -EdgeHeight);
    drawFace(painter, inner, look);
    if (look.hover || look.focus)
        drawEdges(painter, inner, look);
    painter.setFont(look.font);
    painter.setPen(look.enabled ? look.textColour : look.disabledTextColour);
    // While pressed, the text shifts one pixel right and down.
    const QRect textArea = look.pressed ? inner.translated(1, 1) : inner;
    // TextShowMnemonic draws the letter after "&" underlined instead of showing the ampersand.
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextShowMnemonic, look.text);
    painter.restore();
}
