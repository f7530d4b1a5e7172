/*
 * Draws one receipt, either as values only or as the full form with title, frame, grid and
 * captions, onto any paint device. `placeOn` must run before `toDevice`, because `toDevice` maps
 * the 1920 x 1020 design grid through the receipt box and scales it sets. `DrawReceipt` does this
 * itself on each call. Every device coordinate passes through `truncated`, so design positions
 * land on the same pixels on every device. Screen-pixel settings are multiplied by the
 * printer-to-screen ratios given at construction.
 */
#include "ReceiptDrawing.h"

#include "PaperFormats.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace
{

// Device coordinates are truncated toward zero, never rounded, and kept this far from the
// origin at most: far outside any page, and far enough inside int that sums and differences of
// coordinates cannot overflow, whatever the stored settings say.
constexpr double CoordinateLimit = 1 << 28;

// Truncates and clamps before the int conversion, so no out-of-range double ever reaches the cast.
int truncated(double value)
{
    return int(std::clamp(std::trunc(value), -CoordinateLimit, CoordinateLimit));
}

ReceiptDrawing::Box boxAt(double left, double top, double right, double bottom)
{
    return {truncated(left), truncated(top), truncated(right), truncated(bottom)};
}

// Every value and caption drawn with `drawLine` stays on one line; only `drawWrappedCentred`
// breaks text.
const int Single = Qt::TextSingleLine;

// A one-line text inside a box, clipped to it.
void drawLine(QPainter &painter, const ReceiptDrawing::Box &box, int alignment, const QString &text)
{
    // An empty text draws nothing and leaves the painter untouched.
    if (text.isEmpty())
        return;
    // `save`/`restore` drops the clip again, so one box's clip never limits the next drawing.
    painter.save();
    painter.setClipRect(box.rect());
    painter.drawText(box.rect(), Single | alignment, text);
    painter.restore();
}

// Lays a text out in lines of the given width, breaking at word boundaries and inside words
// that are too long for a line. Returns the height of all lines.
qreal layOut(QTextLayout &layout, const QFont &font, int width, Qt::Alignment alignment)
{
    layout.setFont(font);
    QTextOption option(alignment);
    // Breaks at word boundaries first and falls back to breaking anywhere, so a long run of
    // characters without spaces still wraps instead of running past the box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // Creates lines until the whole text is placed, stacking each directly under the previous one
    // at y = sum of earlier line heights.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// Turns '\n' into Unicode line separators so the text layout starts a new line at each one.
QString withLineBreaks(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// A wrapped text, moved down to the middle of its box when it is shorter than the box.
void drawWrappedCentred(QPainter &painter, ReceiptDrawing::Box box, Qt::Alignment alignment,
                        const QString &text)
{
    if (text.isEmpty())
        return;
    // The layout is bound to the painter's device so its font metrics match the resolution it is
    // drawn at.
    QTextLayout layout(withLineBreaks(text), painter.font(), painter.device());
    const int textHeight =
        truncated(layOut(layout, painter.font(), box.right - box.left, alignment));
    // The clip keeps the box's original top, so centring moves the text but not the clipped area.
    const int clipTop = box.top;
    if (box.height() > textHeight)
        box.top += (box.height() - textHeight) / 2;
    painter.save();
    painter.setClipRect(QRect(box.left, clipTop, box.right - box.left, box.bottom - clipTop));
    layout.draw(&painter, QPointF(box.left, box.top));
    painter.restore();
}

ReceiptDrawing::Box shifted(ReceiptDrawing::Box box, double dx, double dy)
{
    // Each shifted edge is truncated again, so fractional offsets are dropped.
    return boxAt(box.left + dx, box.top + dy, box.right + dx, box.bottom + dy);
}

} // namespace

bool ReceiptDrawing::Box::operator==(const Box &o) const
{
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

// Copies the stored margins, offsets and seal settings unchanged, still in screen pixels.
DrawingSettings DrawingSettings::from(const StoredSettings &s, const QString &sealPath,
                                      bool printDate, int dotsPerInch)
{
    DrawingSettings settings;
    settings.marginX = s.marginX;
    settings.marginY = s.marginY;
    settings.offsetX = s.offsetX;
    settings.offsetY = s.offsetY;
    // Any print style other than 0 draws values only.
    settings.overprint = s.printStyle != 0;
    settings.title = s.title;
    settings.printDate = printDate;
    settings.printSeal = s.printSeal;
    settings.sealX = s.sealX;
    settings.sealY = s.sealY;
    settings.sealPath = sealPath;
    // A current factor of 1.0 is passed, so a resolution that is not positive draws frame lines at
    // factor 1.0.
    settings.lineWidthFactor = PaperFormats::lineWidthFactor(dotsPerInch, 1.0);
    return settings;
}

ReceiptDrawing::ReceiptDrawing(const PrintTexts &texts, const DrawingSettings &settings,
                               const PrintFonts &fonts, double ratioX, double ratioY)
    : m_texts(texts), m_settings(settings), m_fonts(fonts), m_ratioX(ratioX), m_ratioY(ratioY)
{
}

// The receipt box is the page less the margins on both sides. The scales are taken before the
// offset is applied, so offsets move the receipt without changing its size.
void ReceiptDrawing::placeOn(const QRect &page)
{
    // Margins are screen pixels, converted with the ratios and truncated. Example: margin 10 at
    // ratio 6.25 gives 62.
    const double mx = std::trunc(m_settings.marginX * m_ratioX);
    const double my = std::trunc(m_settings.marginY * m_ratioY);
    const double left = page.left();
    const double top = page.top();
    m_receipt = boxAt(left + mx, top + my, left + page.width() - mx, top + page.height() - my);
    // `scaleY` is height / 1020 and `scaleX` is width / 1920, the design grid's size. Example: a
    // receipt 3840 px wide gives `scaleX` 2.0.
    m_scaleY = (m_receipt.bottom - m_receipt.top) * 0.000980392156862745;
    m_scaleX = (m_receipt.right - m_receipt.left) * 0.0005208333333333333;
    m_receipt = shifted(m_receipt, std::trunc(m_settings.offsetX * m_ratioX),
                        std::trunc(m_settings.offsetY * m_ratioY));
}

ReceiptDrawing::Box ReceiptDrawing::toDevice(int left, int top, int right, int bottom) const
{
    const double x0 = m_receipt.left;
    const double y0 = m_receipt.top;
    // Each edge is scaled and truncated on its own before the origin is added, so equal design
    // edges always meet on the same device pixel.
    return boxAt(x0 + std::trunc(left * m_scaleX), y0 + std::trunc(top * m_scaleY),
                 x0 + std::trunc(right * m_scaleX), y0 + std::trunc(bottom * m_scaleY));
}

QFont ReceiptDrawing::scaledFont(PrintFonts::Role role, const QPainter &painter) const
{
    const FontDescription &description = m_fonts.description(role);
    QFont font(m_fonts.font(role), painter.device());
    // Font heights are stored in screen pixels and converted with the vertical ratio.
    const int height = truncated(description.height * m_ratioY);
    // A height of zero keeps the font's own size; a negative height is used by its absolute value.
    if (height != 0)
        font.setPixelSize(qAbs(height));
    return font;
}

// Values inside the frame are drawn after `DrawFormGrid`, whose white-filled frame would otherwise
// cover them. The date sits above the frame, so it can come first.
void ReceiptDrawing::DrawReceipt(QPainter &painter, const QRect &page)
{
    placeOn(page);
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(scaledFont(PrintFonts::Body, painter));
    const ValueBoxes boxes = LayoutValueBoxes();
    if (m_settings.printDate)
        drawLine(painter, boxes.date, Qt::AlignBottom | Qt::AlignLeft, m_texts.date);
    // The frame, grid, title and captions appear only when values are not being overprinted onto a
    // pre-printed form.
    if (!m_settings.overprint)
        DrawFormGrid(painter);
    const Qt::Alignment leftCentred = Qt::AlignVCenter | Qt::AlignLeft;
    const Qt::Alignment centred = Qt::AlignCenter;
    drawLine(painter, boxes.payer, leftCentred, m_texts.payer);
    drawWrappedCentred(painter, boxes.item, Qt::AlignLeft, m_texts.item);
    drawLine(painter, boxes.method, centred, m_texts.method);
    drawLine(painter, boxes.capitals, leftCentred, m_texts.capitals);
    // The full form prints its own "￥:" before the amount; a pre-printed form already carries it.
    drawLine(painter, boxes.amount, leftCentred,
             m_settings.overprint ? m_texts.amount : QStringLiteral("￥:") + m_texts.amount);
    drawWrappedCentred(painter, boxes.unit, Qt::AlignHCenter, m_texts.unit);
    drawLine(painter, boxes.payee, centred, QLatin1Char(' ') + m_texts.payee);
    // The remark is the only value drawn in the remark font; everything before it uses the body
    // font.
    painter.setFont(scaledFont(PrintFonts::Remark, painter));
    drawWrappedCentred(painter, boxes.remark, Qt::AlignHCenter, m_texts.remark);
    painter.restore();
    // The seal is drawn last, after the painter state is restored, so it sits over the texts.
    drawSeal(painter);
}

ReceiptDrawing::ValueBoxes ReceiptDrawing::LayoutValueBoxes() const
{
    // Braced initialisation fills `ValueBoxes` in member order: payer, item, method, capitals,
    // amount, unit, payee, remark, then date last.
    return {toDevice(480, 330, 1730, 445),  toDevice(480, 450, 1270, 560),
            toDevice(1530, 450, 1730, 560), toDevice(330, 565, 1390, 710),
            toDevice(1485, 565, 1730, 710), toDevice(330, 715, 720, 940),
            toDevice(885, 715, 1120, 940),  toDevice(1290, 715, 1730, 940),
            toDevice(350, 270, 670, 320)};
}

QList<ReceiptDrawing::LabelledBox> ReceiptDrawing::labelledValueBoxes() const
{
    const ValueBoxes boxes = LayoutValueBoxes();
    // The order here differs from `ValueBoxes` and starts with the date; labels pair with boxes by
    // name, not by position.
    return {{QStringLiteral("日期"), boxes.date},
            {QStringLiteral("缴款单位或个人"), boxes.payer},
            {QStringLiteral("款项内容"), boxes.item},
            {QStringLiteral("收款方式"), boxes.method},
            {QStringLiteral("人民币（大写）"), boxes.capitals},
            {QStringLiteral("金额"), boxes.amount},
            {QStringLiteral("收款单位"), boxes.unit},
            {QStringLiteral("收款人"), boxes.payee},
            {QStringLiteral("备注"), boxes.remark}};
}

void ReceiptDrawing::DrawFormGrid(QPainter &painter) const
{
    // The body font is kept and restored at the end, because `DrawReceipt` still draws values with
    // it.
    const QFont body = painter.font();
    painter.setFont(scaledFont(PrintFonts::Title, painter));
    drawLine(painter, toDevice(170, 50, 1750, 180), Qt::AlignCenter, m_settings.title);

    const Box frame = toDevice(175, 330, 1730, 945);
    painter.save();
    // The frame pen is three times the resolution factor, truncated: 600 dpi gives a 6-pixel
    // border.
    painter.setPen(QPen(Qt::black, truncated(m_settings.lineWidthFactor * 3.0)));
    painter.setBrush(Qt::white);
    // The white brush fills the frame, which covers anything drawn inside it earlier.
    painter.drawRect(frame.rect());
    painter.restore();

    // Each entry is x1, y1, x2, y2 in design units: three full-width rows and eight column
    // dividers inside the frame.
    static const int lines[][4] = {
        {175, 445, 1730, 445},  {175, 565, 1730, 565},  {175, 710, 1730, 710},
        {326, 565, 326, 945},   {475, 330, 475, 565},   {730, 710, 730, 945},
        {880, 710, 880, 945},   {1130, 710, 1130, 945}, {1285, 445, 1285, 565},
        {1285, 710, 1285, 945}, {1530, 445, 1530, 565}};
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    for (const auto &line : lines) {
        // `toDevice` is reused for line ends, its left/top being one end and right/bottom the
        // other.
        const Box ends = toDevice(line[0], line[1], line[2], line[3]);
        // The pen stays 1 pixel wide for these lines whatever the resolution.
        painter.drawLine(ends.left, ends.top, ends.right, ends.bottom);
    }
    painter.restore();

    painter.setFont(scaledFont(PrintFonts::Caption, painter));
    drawCaptions(painter);
    painter.setFont(body);
}

void ReceiptDrawing::drawCaptions(QPainter &painter) const
{
    const Qt::Alignment centred = Qt::AlignCenter;
    drawLine(painter, toDevice(175, 270, 350, 320), Qt::AlignBottom | Qt::AlignHCenter,
             QStringLiteral("开票日期:"));
    drawLine(painter, toDevice(1000, 270, 1730, 320), Qt::AlignBottom | Qt::AlignRight,
             QStringLiteral("No：") + m_texts.number + QStringLiteral("   "));
    drawLine(painter, toDevice(175, 330, 475, 445), centred, QStringLiteral("缴款单位或个人"));
    drawLine(painter, toDevice(175, 445, 475, 565), centred, QStringLiteral("款  项  内  容"));
    drawLine(painter, toDevice(1285, 445, 1530, 565), centred, QStringLiteral("收 款 方 式"));

    const Box amountCell = toDevice(175, 565, 326, 710);
    // "人民币" is centred in the upper two thirds and "大  写" in the lower two thirds. Example: height
    // 90 gives third 30, centring the lines at 30 and 60.
    const int third = amountCell.height() / 3;
    Box upper = amountCell;
    upper.bottom -= third;
    drawLine(painter, upper, centred, QStringLiteral("人民币"));
    drawLine(painter,
             {amountCell.left, amountCell.top + third, amountCell.right, amountCell.bottom},
             centred, QStringLiteral("大  写"));

    const Box unitCell = toDevice(175, 710, 326, 945);
    const int h = unitCell.height();
    // The band is a third of the cell, moved down by a third twice. Example: height 90 gives bands
    // at 0, 30 and 60, each 30 high. Integer division with height 100 gives a band 34 high moved
    // by 33.
    Box band = {unitCell.left, unitCell.top, unitCell.right, unitCell.bottom - (2 * h) / 3};
    drawLine(painter, band, Qt::AlignBottom | Qt::AlignHCenter, QStringLiteral("收款"));
    band = shifted(band, 0, h / 3);
    drawLine(painter, band, centred, QStringLiteral("单位"));
    band = shifted(band, 0, h / 3);
    drawLine(painter, band, Qt::AlignTop | Qt::AlignHCenter, QStringLiteral("盖章"));

    // The '\n' splits this caption into two centred lines inside the cell.
    drawWrappedCentred(painter, toDevice(730, 710, 880, 945), Qt::AlignHCenter,
                       QStringLiteral("收款人\n签  章"));

    Box remarkCell = toDevice(1130, 710, 1285, 945);
    // "备" and "注" are pinned to the top and bottom of the cell's middle half, leaving a quarter
    // free above and below.
    const int quarter = remarkCell.height() / 4;
    remarkCell.top += quarter;
    remarkCell.bottom -= quarter;
    drawLine(painter, remarkCell, Qt::AlignTop | Qt::AlignHCenter, QStringLiteral("备"));
    drawLine(painter, remarkCell, Qt::AlignBottom | Qt::AlignHCenter, QStringLiteral("注"));
}

void ReceiptDrawing::drawSeal(QPainter &painter) const
{
    if (!m_settings.printSeal)
        return;
    // The picture is always read as BMP, whatever its file name says.
    const QImage seal(m_settings.sealPath, "BMP");
    if (seal.isNull())
        return; // a missing or unreadable picture prints the receipt without a seal
    // The seal position is screen pixels converted with the ratios. It is relative to the
    // painter's origin, not the receipt, so margins and offsets do not move it. The picture is
    // drawn at its own pixel size.
    painter.drawImage(
        QPoint(truncated(m_settings.sealX * m_ratioX), truncated(m_settings.sealY * m_ratioY)),
        seal);
}
