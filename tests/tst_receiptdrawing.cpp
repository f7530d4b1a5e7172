/*
 * Tests the receipt drawing geometry and the paper helpers. Each case builds a ReceiptDrawing from
 * empty print texts, default fonts and the given settings, then places it on a device rectangle or
 * paints it onto an image. The checks cover how positions on a 1920 x 1020 design page map to
 * device pixels, and how margins and offsets move the receipt box. They also check that extreme
 * settings keep every edge bounded and how thick the frame lines come out in pixels. The last
 * cases cover paper sizes, the line width factor and turning a ledger row into print texts.
 */
#include "core/drawing/PaperFormats.h"
#include "core/drawing/PrintTexts.h"
#include "core/drawing/ReceiptDrawing.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <limits>

namespace
{

using Box = ReceiptDrawing::Box;

// The same ratio is passed for both axes. A ratio of 6.25 stands for a 600-dpi printer against a
// 96-dpi screen, since 600 / 96 = 6.25.
ReceiptDrawing drawingWith(const DrawingSettings &settings, double ratio = 1.0)
{
    return ReceiptDrawing(PrintTexts(), settings, PrintFonts(), ratio, ratio);
}

// Counts the dark pixels of one image row between two columns.
int darkRun(const QImage &image, int y, int fromX, int toX)
{
    // Both ends are inclusive, so 165 to 185 looks at 21 pixels. A pixel counts as dark when its
    // grey level is below 128.
    int dark = 0;
    for (int x = fromX; x <= toX; ++x)
        dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

} // namespace

// Registers Box with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(ReceiptDrawing::Box)

class ReceiptDrawingTest : public QObject
{
    Q_OBJECT
private slots:
    void designUnitsAreDevicePixelsOnAFullSizePage();
    void positionsAreTruncatedNotRounded();
    void marginsShrinkAndOffsetsMove();
    void extremeMarginsAndOffsetsStayInRange_data();
    void extremeMarginsAndOffsetsStayInRange();
    void paperSizes_data();
    void paperSizes();
    void lineWidthFactorFollowsTheResolution();
    void framePenFollowsTheFactorAndInnerLinesStayThin();
    void ledgerRowGivesThePrintTexts();
};

void ReceiptDrawingTest::designUnitsAreDevicePixelsOnAFullSizePage()
{
    ReceiptDrawing drawing = drawingWith({});
    drawing.placeOn(QRect(0, 0, 1920, 1020));
    // With a 1920 x 1020 target, each design unit is one device pixel, so the box comes back
    // unchanged.
    QCOMPARE(drawing.toDevice(175, 330, 1730, 945), (Box{175, 330, 1730, 945}));
}

void ReceiptDrawingTest::positionsAreTruncatedNotRounded()
{
    ReceiptDrawing drawing = drawingWith({});
    // The far corner truncates the same way: 1730 x 1000 / 1920 = 901.04 gives 901, and 945 x 500
    // / 1020 = 463.2 gives 463.
    drawing.placeOn(QRect(0, 0, 1000, 500));
    // 175 x 1000 / 1920 = 91.15 and 330 x 500 / 1020 = 161.76: truncated, not rounded.
    QCOMPARE(drawing.toDevice(175, 330, 1730, 945), (Box{91, 161, 901, 463}));
}

void ReceiptDrawingTest::marginsShrinkAndOffsetsMove()
{
    DrawingSettings settings;
    settings.marginX = 10;
    settings.marginY = 10;
    ReceiptDrawing shrunk = drawingWith(settings, 6.25); // a 600-dpi printer, a 96-dpi screen
    shrunk.placeOn(QRect(0, 0, 4000, 2000));
    // A margin of 10 design units times 6.25 is 62.5, truncated to 62. That gives 4000 - 62 = 3938
    // and 2000 - 62 = 1938.
    QCOMPARE(shrunk.receipt(), (Box{62, 62, 3938, 1938}));
    // The scale is the receipt size over the design size: 3876 / 1920 across and 1876 / 1020 down,
    // since 0.000520833 = 1 / 1920.
    QCOMPARE(shrunk.scaleX(), 3876 * 0.0005208333333333333);
    QCOMPARE(shrunk.scaleY(), 1876 * 0.000980392156862745);

    settings.offsetX = -10;
    settings.offsetY = -10;
    ReceiptDrawing moved = drawingWith(settings, 6.25);
    moved.placeOn(QRect(0, 0, 4000, 2000));
    // An offset of -10 is -62 device pixels, so the box slides left and up by 62 to start at 0.
    // Its size, and so its scale, stays the same.
    QCOMPARE(moved.receipt(), (Box{0, 0, 3876, 1876}));
    QCOMPARE(moved.scaleX(), shrunk.scaleX());
    QCOMPARE(moved.scaleY(), shrunk.scaleY());

    settings.marginX = -4; // a negative margin enlarges the receipt
    ReceiptDrawing larger = drawingWith(settings, 6.25);
    larger.placeOn(QRect(0, 0, 4000, 2000));
    // A margin of -4 is -25 device pixels on each side, so the width is 4000 + 2 x 25 = 4050.
    QCOMPARE(larger.receipt().right - larger.receipt().left, 4050);
}

void ReceiptDrawingTest::extremeMarginsAndOffsetsStayInRange_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("offset");
    // The rows take margins and offsets to the limits of int, alone and together. The drawing's
    // computed edges must still stay within a fixed bound.
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    QTest::newRow("margin of 1e8") << 100000000 << 0;
    QTest::newRow("largest margin") << most << 0;
    QTest::newRow("most negative margin") << least << 0;
    QTest::newRow("largest offset") << 0 << most;
    QTest::newRow("most negative offset") << 0 << least;
    QTest::newRow("everything at its most") << most << most;
}

void ReceiptDrawingTest::extremeMarginsAndOffsetsStayInRange()
{
    QFETCH(int, margin);
    QFETCH(int, offset);
    DrawingSettings settings;
    settings.marginX = settings.marginY = margin;
    settings.offsetX = settings.offsetY = offset;
    settings.sealX = settings.sealY = offset;
    settings.printSeal = true;
    // At a ratio of 12.5, a margin or offset near the int limits scales to far more than an int
    // can hold.
    ReceiptDrawing drawing = drawingWith(settings, 12.5);
    QImage page(480, 255, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The receipt box is read straight after DrawReceipt, with no separate placeOn call. The seal
    // is printed at the same extreme position as the offset.
    drawing.DrawReceipt(painter, page.rect());
    painter.end();
    const Box receipt = drawing.receipt();
    // The bound is 2^28 = 268435456 device pixels.
    constexpr int Limit = 1 << 28;
    for (int edge : {receipt.left, receipt.top, receipt.right, receipt.bottom})
        QVERIFY2(qAbs(edge) <= Limit, qPrintable(QString::number(edge)));
    // The design page's far corner must also map inside the bound.
    const Box corner = drawing.toDevice(1920, 1020, 1920, 1020);
    QVERIFY(qAbs(corner.right) <= Limit && qAbs(corner.bottom) <= Limit);
}

void ReceiptDrawingTest::paperSizes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSizeF>("millimetres");
    QTest::newRow("241 half") << 0 << QSizeF(241, 140);
    QTest::newRow("custom, 4 mm longer") << 1 << QSizeF(241, 97);
    QTest::newRow("190 half") << 2 << QSizeF(190, 140);
    QTest::newRow("190 third") << 3 << QSizeF(190, 93.3);
    QTest::newRow("A4") << 4 << QSizeF(210, 297);
    QTest::newRow("B5") << 5 << QSizeF(182, 257);
    QTest::newRow("printer's own") << 6 << QSizeF();
    QTest::newRow("unknown") << 9 << QSizeF();
}

void ReceiptDrawingTest::paperSizes()
{
    QFETCH(int, index);
    QFETCH(QSizeF, millimetres);
    // The last two arguments are the custom width and height. Row 1 turns 241 x 93 into 241 x 97.
    // Indexes 6 and 9 give no size, so value_or yields an empty QSizeF.
    QCOMPARE(PaperFormats::pageSizeMm(index, 241, 93).value_or(QSizeF()), millimetres);
}

void ReceiptDrawingTest::lineWidthFactorFollowsTheResolution()
{
    // 600 dpi with a factor of 1.0 gives 2.0, and 300 dpi with 7.0 gives 1.0. A resolution of zero
    // or below returns the given factor unchanged.
    QCOMPARE(PaperFormats::lineWidthFactor(600, 1.0), 2.0);
    QCOMPARE(PaperFormats::lineWidthFactor(300, 7.0), 1.0);
    QCOMPARE(PaperFormats::lineWidthFactor(-3, 1.5), 1.5);
    QCOMPARE(PaperFormats::lineWidthFactor(0, 1.5), 1.5);
}

void ReceiptDrawingTest::framePenFollowsTheFactorAndInnerLinesStayThin()
{
    // The image is the full design size, so design positions are pixel columns.
    QImage page(1920, 1020, QImage::Format_RGB32);
    page.fill(Qt::white);
    DrawingSettings settings;
    settings.lineWidthFactor = 2.0;
    ReceiptDrawing drawing = drawingWith(settings);
    QPainter painter(&page);
    drawing.DrawReceipt(painter, page.rect());
    painter.end();
    // Row 400 crosses the frame's left edge at 175 and the inner line at 475.
    QCOMPARE(darkRun(page, 400, 165, 185), 6);
    // The inner line stays one pixel wide whatever the factor is.
    QCOMPARE(darkRun(page, 400, 470, 480), 1);
    // The frame's right edge at 1730 is six pixels dark, as the left edge is.
    QCOMPARE(darkRun(page, 400, 1725, 1735), 6);
}

void ReceiptDrawingTest::ledgerRowGivesThePrintTexts()
{
    const PrintTexts texts =
        PrintTexts::fromLedgerRow({"7", "0000007", "2016-05-20 00:00:00", "张三", "房租", "现金",
                                   "1234.5", "公司", "李四", "备注", "作废"});
    // The row's fields run id, number, date and time, payer, item, method, amount, unit, payee,
    // remark, status. The date keeps only its day, written with 年月日. The capitals are worked out
    // from the amount 1234.5.
    QCOMPARE(texts.date, "2016年05月20日");
    QCOMPARE(texts.number, "0000007");
    QCOMPARE(texts.capitals, "壹仟贰佰叁拾肆元伍角");
    const QStringList rest = {texts.payer, texts.item,  texts.method, texts.amount,
                              texts.unit,  texts.payee, texts.remark};
    QCOMPARE(rest, (QStringList{"张三", "房租", "现金", "1234.5", "公司", "李四", "备注"}));
    // The day and month are zero-padded, so the 2nd becomes 02.
    QCOMPARE(PrintTexts::formatDate(QDate(2016, 5, 2)), "2016年05月02日");
}

QTEST_MAIN(ReceiptDrawingTest)
#include "tst_receiptdrawing.moc"
