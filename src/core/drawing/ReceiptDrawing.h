#pragma once

#include "PrintTexts.h"
#include "core/settings/PrintFonts.h"
#include "core/settings/StoredSettings.h"

#include <QList>
#include <QRect>

class QPainter;

// What besides the texts decides how a receipt is drawn. Margins, offsets and the seal position
// are in screen pixels; the drawing converts them with the printer-to-screen resolution ratios.
struct DrawingSettings {
    int marginX = 0;
    int marginY = 0;
    int offsetX = 0;
    int offsetY = 0;
    bool overprint = false; // values only, onto a pre-printed form
    QString title;
    bool printDate = true;
    bool printSeal = false;
    int sealX = 0;
    int sealY = 0;
    QString sealPath;
    double lineWidthFactor = 1.0;

    // The stored settings, drawn on a device of the resolution.
    static DrawingSettings from(const StoredSettings &stored, const QString &sealPath,
                                bool printDate, int dotsPerInch);
};

// One receipt on one page. The receipt is designed on a grid of 1920 x 1020 units that is
// stretched over the page's printable area, less the margins and moved by the offsets. Design
// positions convert to device pixels by truncation, never rounding.
class ReceiptDrawing
{
public:
    // Device rectangle with exclusive right and bottom edges.
    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;

        QRect rect() const { return QRect(left, top, right - left, bottom - top); }
        int height() const { return bottom - top; }
        bool operator==(const Box &other) const;
    };

    static constexpr int DesignWidth = 1920;
    static constexpr int DesignHeight = 1020;

    ReceiptDrawing(const PrintTexts &texts, const DrawingSettings &settings,
                   const PrintFonts &fonts, double ratioX, double ratioY);

    // Another receipt drawn the same way.
    void setTexts(const PrintTexts &texts) { m_texts = texts; }
    // Sets the receipt rectangle and the design scales for a page of the target device.
    void placeOn(const QRect &page);
    Box receipt() const { return m_receipt; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    // A design rectangle in device pixels on the placed receipt.
    Box toDevice(int left, int top, int right, int bottom) const;

    void DrawReceipt(QPainter &painter, const QRect &page);

    struct LabelledBox {
        QString label;
        Box box;
    };
    // Where each value prints on the placed receipt, with the name of its field.
    QList<LabelledBox> labelledValueBoxes() const;

private:
    struct ValueBoxes {
        Box payer, item, method, capitals, amount, unit, payee, remark, date;
    };

    ValueBoxes LayoutValueBoxes() const;
    void DrawFormGrid(QPainter &painter) const;
    void drawCaptions(QPainter &painter) const;
    void drawSeal(QPainter &painter) const;
    QFont scaledFont(PrintFonts::Role role, const QPainter &painter) const;

    PrintTexts m_texts;
    DrawingSettings m_settings;
    PrintFonts m_fonts;
    double m_ratioX;
    double m_ratioY;
    Box m_receipt;
    double m_scaleX = 0;
    double m_scaleY = 0;
};
