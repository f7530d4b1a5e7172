/*
 * Draws the calibration page in device dots, layer by layer. First comes a grey millimetre grid
 * from the page's top-left corner. Over it go the outline and name of every value box, placed with
 * the saved settings through ReceiptPrinter's drawing. Last come the title, the four saved numbers
 * and the sign rule in black. draw saves and restores the painter, so the caller gets its painter
 * state back.
 */
#include "CalibrationPage.h"

#include "PaperFormats.h"
#include "ReceiptPrinter.h"
#include "core/settings/SettingsStore.h"

#include <QPainter>

namespace
{

using PaperFormats::MillimetresPerInch;
constexpr int GridStepMm = 5;
constexpr int LabelStepMm = 10;

void drawGrid(QPainter &painter, int dotsPerInch, const QRect &page)
{
    // Dots per millimetre: the dpi divided by the millimetres in an inch.
    const double perMm = dotsPerInch / MillimetresPerInch;
    const QColor minor(200, 200, 200);
    const QColor major(120, 120, 120);
    QFont labels(QStringLiteral("宋体"));
    // The label size follows the dpi and is never below one pixel.
    labels.setPixelSize(qMax(1, int(2.5 * perMm)));
    painter.setFont(labels);
    // Whole millimetres that fit, rounded down. One loop runs to the longer side, and each
    // direction stops drawing past its own side.
    const int widthMm = int(page.width() / perMm);
    const int heightMm = int(page.height() / perMm);
    // With widthMm 210 and heightMm 297, verticals stop at 210 and horizontals at 295, every 5 mm.
    for (int mm = 0; mm <= std::max(widthMm, heightMm); mm += GridStepMm) {
        // Every 10 mm the line is darker and numbered; the 0 lines carry no number.
        const bool labelled = mm % LabelStepMm == 0;
        // Pen width 0 is Qt's cosmetic pen: one device pixel whatever the scale.
        painter.setPen(QPen(labelled ? major : minor, 0));
        const double at = mm * perMm;
        if (mm <= widthMm) {
            painter.drawLine(QPointF(page.left() + at, page.top()),
                             QPointF(page.left() + at, page.bottom()));
            if (labelled && mm > 0)
                painter.drawText(QPointF(page.left() + at + perMm * 0.5, page.top() + 3 * perMm),
                                 QString::number(mm));
        }
        if (mm <= heightMm) {
            painter.drawLine(QPointF(page.left(), page.top() + at),
                             QPointF(page.right(), page.top() + at));
            if (labelled && mm > 0)
                painter.drawText(QPointF(page.left() + perMm * 0.5, page.top() + at - perMm * 0.5),
                                 QString::number(mm));
        }
    }
}

void drawValueBoxes(QPainter &painter, const SettingsStore &settings, int dotsPerInch,
                    const QRect &page)
{
    // The drawing is built from empty texts, so only its boxes are used, then placed on the page.
    ReceiptDrawing drawing = ReceiptPrinter::drawingFor(settings, PrintTexts(), true, dotsPerInch);
    drawing.placeOn(page);
    const double perMm = dotsPerInch / MillimetresPerInch;
    QFont names(QStringLiteral("宋体"));
    names.setPixelSize(qMax(1, int(3 * perMm)));
    painter.setFont(names);
    // Blue outlines 0.3 mm wide, and at least one dot.
    painter.setPen(QPen(QColor(0, 0, 200), std::max(1.0, 0.3 * perMm)));
    for (const ReceiptDrawing::LabelledBox &value : drawing.labelledValueBoxes()) {
        const QRect box = value.box.rect();
        painter.drawRect(box);
        // The box's name starts one millimetre inside its left edge, centred vertically.
        painter.drawText(box.adjusted(int(perMm), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         value.label);
    }
}

} // namespace

namespace CalibrationPage
{

QString settingsLine(const StoredSettings &s)
{
    // The four numbers fill the placeholders in order: offsetX, offsetY, marginX, marginY.
    return QStringLiteral("水平偏移 %1，垂直偏移 %2，左右边距 %3，上下边距 %4（屏幕像素）")
        .arg(s.offsetX)
        .arg(s.offsetY)
        .arg(s.marginX)
        .arg(s.marginY);
}

void draw(QPainter &painter, const SettingsStore &settings, int dotsPerInch, const QRect &page)
{
    painter.save();
    drawGrid(painter, dotsPerInch, page);
    drawValueBoxes(painter, settings, dotsPerInch, page);
    const double perMm = dotsPerInch / MillimetresPerInch;
    QFont text(QStringLiteral("宋体"));
    text.setPixelSize(qMax(1, int(3.5 * perMm)));
    painter.setFont(text);
    painter.setPen(Qt::black);
    // Above the receipt's first value boxes, where the title stands on the form.
    const QRectF lines(page.left() + 15 * perMm, page.top() + 8 * perMm, page.width() - 30 * perMm,
                       14 * perMm);
    // Title and settings make the first line, and the sign rule follows the line break.
    painter.drawText(lines, Qt::AlignLeft | Qt::AlignTop,
                     Title + QLatin1String("  ") + settingsLine(settings.values()) +
                         QLatin1Char('\n') + Direction);
    painter.restore();
}

} // namespace CalibrationPage
