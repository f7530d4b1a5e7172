/*
 * Converts dialog units to pixels using a font's average Latin letter width and its height. It
 * also shrinks a font in half points until a window of a given size in units fits a room.
 */
#include "DialogUnits.h"

#include <QFontMetricsF>

DialogUnits::DialogUnits(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // If the 52 letters measure 364 pixels in total, the average is 7 per letter, so one unit is
    // 1.75 pixels.
    m_x = metrics.horizontalAdvance(letters) / letters.size() / 4.0;
    // A font 16 pixels high gives 2 pixels per vertical unit.
    m_y = metrics.height() / 8.0;
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    // Each value is rounded on its own, so rounding can make adjacent rectangles gap or overlap by
    // a pixel.
    return QRect(qRound(left * m_x), qRound(top * m_y), qRound(width * m_x), qRound(height * m_y));
}

QSize DialogUnits::size(int width, int height) const
{
    return QSize(qRound(width * m_x), qRound(height * m_y));
}

QFont DialogUnits::fitting(QFont font, const QSize &units, const QSize &room)
{
    constexpr double SmallestPoints = 6;
    // A font sized in pixels reports -1 points, so the loop does not run and the font comes back
    // unchanged.
    while (font.pointSizeF() > SmallestPoints) {
        const QSize size = DialogUnits(font).size(units.width(), units.height());
        if (size.width() <= room.width() && size.height() <= room.height())
            break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    return font;
}
