#pragma once

#include <QFont>
#include <QRect>

// Places controls by dialog units, which scale with the window's font: a horizontal unit is a
// quarter of the average width of the Latin letters, a vertical unit an eighth of the font's
// height.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont &font);

    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

    // The font, made smaller in half points where needed, in which a window of the size in
    // dialog units fits the room (a screen's free area less the window's frame); 6 points at
    // the least.
    static QFont fitting(QFont font, const QSize &units, const QSize &room);

private:
    double m_x;
    double m_y;
};
