// Measures ledger rows exported into one PDF file, and batch printing into PDF files, one file
// per receipt as each selected row is its own job, against bare QPainter drawing of the same
// page elements, and the preview rendering.
// Usage: bench_print [pages] [rows in one file] (defaults 100 and 1000).

#include "BenchSupport.h"

#include "core/drawing/ReceiptPdf.h"
#include "core/drawing/ReceiptPrinter.h"
#include "core/receipts/AmountCapitals.h"
#include "core/settings/PrintFonts.h"
#include "core/settings/SettingsStore.h"
#include "core/store/StoreConnection.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <cstdio>
#include <memory>

namespace
{

// Texts that differ per row: row 5 gives number "0000006", the payer with 5 appended, and amount
// "1005.00" with its capitals.
PrintTexts rowTexts(int row)
{
    PrintTexts t;
    t.date = QStringLiteral("2016年05月20日");
    t.number = QString::asprintf("%.7d", row + 1);
    t.payer = QStringLiteral("某某科技有限公司%1").arg(row);
    t.item = QStringLiteral("物业管理费");
    t.method = QStringLiteral("转账");
    t.amount = QString::number(1000 + row, 'f', 2);
    t.capitals = AmountToCapitals(1000 + row);
    t.unit = QStringLiteral("星光物业管理有限公司");
    t.payee = QStringLiteral("刘会计");
    t.remark = QStringLiteral("第四季度");
    return t;
}

// A high-resolution PDF printer writing to path, with the paper taken from the settings.
std::unique_ptr<QPrinter> pdfPrinter(const SettingsStore &settings, const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    ReceiptPrinter::PreparePrinterPaper(*printer, settings.values());
    return printer;
}

// The same texts, lines and frame at fixed device positions, with none of the receipt's
// layout work: what a page costs QPainter and the PDF writer alone.
void drawBare(QPainter &painter, const PrintFonts &fonts, const PrintTexts &t, const QSize &page)
{
    // Maps a box on a 1920 × 1020 grid to page pixels, multiplying before dividing so integer
    // division loses little: on a page 3840 wide, x = 170 becomes 340.
    const auto box = [&page](int left, int top, int right, int bottom) {
        return QRect(left * page.width() / 1920, top * page.height() / 1020,
                     (right - left) * page.width() / 1920, (bottom - top) * page.height() / 1020);
    };
    QFont title(fonts.font(PrintFonts::Title), painter.device());
    title.setPixelSize(300);
    painter.setFont(title);
    painter.drawText(box(170, 50, 1750, 180), Qt::AlignCenter, QStringLiteral("收款收据"));
    // A 12-pixel pen for the outer frame, then 1 pixel for the inner lines.
    painter.setPen(QPen(Qt::black, 12));
    painter.drawRect(box(175, 330, 1730, 945));
    painter.setPen(QPen(Qt::black, 1));
    for (int y : {445, 565, 710})
        painter.drawLine(box(175, y, 1730, y).topLeft(), box(175, y, 1730, y).topRight());
    for (int x : {326, 475, 730, 880, 1130, 1285, 1530})
        painter.drawLine(box(x, 445, x, 945).topLeft(), box(x, 445, x, 945).bottomLeft());
    QFont caption(fonts.font(PrintFonts::Caption), painter.device());
    caption.setPixelSize(175);
    painter.setFont(caption);
    // Every caption goes into the same box, so this measures the cost of drawing the text, not of
    // placing it.
    for (const char *text : {"缴款单位或个人", "款  项  内  容", "收 款 方 式", "人民币", "大  写",
                             "收款", "单位", "盖章", "备", "注", "开票日期:"})
        painter.drawText(box(175, 330, 475, 445), Qt::AlignCenter, QString::fromUtf8(text));
    painter.drawText(box(1000, 270, 1730, 320), Qt::AlignRight, QStringLiteral("No：") + t.number);
    QFont body(fonts.font(PrintFonts::Body), painter.device());
    body.setPixelSize(175);
    painter.setFont(body);
    // The values likewise share one box, left-aligned and vertically centred.
    for (const QString &text : {t.date, t.payer, t.item, t.method, t.capitals,
                                QStringLiteral("￥:") + t.amount, t.unit, t.payee, t.remark})
        painter.drawText(box(480, 330, 1730, 445), Qt::AlignVCenter | Qt::AlignLeft, text);
}

// All rows into one PDF file, as "导出PDF文件(&F)..." writes them, against the bare drawing of
// the same pages into one file; and the resident memory the export needs at its peak.
void measureOneFile(const SettingsStore &settings, int rows)
{
    const QString folder = settings.programFolder();
    // Writes count rows into rows.pdf, each page built from that row's texts.
    const auto exportRows = [&](int count) {
        ReceiptPdf::writeReceipts(
            folder + QStringLiteral("/rows.pdf"), settings, QStringLiteral("收款收据"), count,
            [](int row) { return ReceiptPdf::Page{rowTexts(row)}; }, true);
    };
    // Straight into a PDF writer: the simplified page, or the receipt drawing itself.
    const auto bareRows = [&](int count, bool receiptDrawing) {
        // A 241 × 140 mm page at 1200 dpi with no margins; newPage comes before every row but the
        // first, so count rows make count pages.
        QPdfWriter writer(folder + QStringLiteral("/bare.pdf"));
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(241, 140), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        const QRect page(0, 0, writer.width(), writer.height());
        for (int row = 0; row < count; ++row) {
            if (row > 0)
                writer.newPage();
            if (receiptDrawing)
                ReceiptPrinter::drawingFor(settings, rowTexts(row), true, 1200)
                    .DrawReceipt(painter, page);
            else
                drawBare(painter, settings.fonts(), rowTexts(row), page.size());
        }
    };
    // A few pages first load the fonts for both.
    exportRows(10);
    bareRows(10, false);
    // Resident memory before the export; the peak below is the high-water mark minus this value.
    const double before = residentMegabytes();
    const double exported = fastestOf(3, [&] { exportRows(rows); });
    // Read straight after the export, before the bare runs, so their drawing does not count toward
    // it.
    const double peak = peakMegabytes() - before;
    const double bare = fastestOf(3, [&] { bareRows(rows, false); });
    // The receipt's own drawing at 1200 dpi into the same writer isolates what the export path
    // adds on top of it.
    const double drawingOnly = fastestOf(3, [&] { bareRows(rows, true); });
    std::printf("%d ledger rows, one PDF file\n", rows);
    std::printf("  export            %8.1f ms (%.2f ms per page)\n", exported, exported / rows);
    std::printf("  bare QPainter     %8.1f ms\n", bare);
    std::printf("  ratio             %8.2f\n", exported / bare);
    std::printf("  receipt drawing straight into a PDF writer %8.1f ms (export %.2f x)\n",
                drawingOnly, exported / drawingOnly);
    std::printf("  peak memory added %8.1f MB\n\n", peak);
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication is needed for fonts, printers and the preview widget.
    QApplication app(argc, argv);
    installFaceSubstitutions();
    // Pages come from the first argument (default 100), rows in one file from the second (default
    // 1000).
    const int pages = argc > 1 ? QByteArray(argv[1]).toInt() : 100;
    const GeneratedStore store(0);
    const QString folder = store.path();
    SettingsStore settings(folder);
    settings.loadFonts();
    // The paper and title are written to the store before settings.load, so the loaded settings
    // include them.
    StoreConnection(DataSource::current())
        .execute(QStringLiteral("update USER_SET set paperSet = 0, titleSet = ? where id = 1"),
                 {QStringLiteral("收款收据")});
    settings.load();
    measureOneFile(settings, argc > 2 ? QByteArray(argv[2]).toInt() : 1000);

    const auto receiptPages = [&] {
        for (int row = pages - 1; row >= 0; --row) {
            // Each receipt gets its own printer and file, which is finished when the printer is
            // destroyed at the end of the iteration.
            auto printer =
                pdfPrinter(settings, folder + QStringLiteral("/receipt-%1.pdf").arg(row));
            ReceiptPrinter::renderReceipt(*printer, settings, rowTexts(row), true);
        }
    };
    const auto barePages = [&] {
        for (int row = pages - 1; row >= 0; --row) {
            auto printer = pdfPrinter(settings, folder + QStringLiteral("/bare-%1.pdf").arg(row));
            // painter is declared after printer, so it is destroyed first and ends the page before
            // the printer goes.
            QPainter painter(printer.get());
            drawBare(painter, settings.fonts(), rowTexts(row),
                     printer->pageLayout().paintRectPixels(printer->resolution()).size());
        }
    };
    // An untimed pass warms the font caches, so neither timed pass pays for loading them.
    receiptPages(); // warms the font caches for both
    const double receipt = fastestOf(3, receiptPages);
    const double bare = fastestOf(3, barePages);
    std::printf("%d receipts, one PDF file each\n", pages);
    std::printf("  receipt drawing   %8.2f ms per page\n", receipt / pages);
    std::printf("  bare QPainter     %8.2f ms per page\n", bare / pages);
    std::printf("  ratio             %8.2f\n", receipt / bare);

    // An empty file name: the preview only draws and writes no file.
    auto previewPrinter = pdfPrinter(settings, QString());
    QPrintPreviewWidget preview(previewPrinter.get());
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&settings](QPrinter *printer) {
                         ReceiptPrinter::renderReceipt(*printer, settings, rowTexts(0), true);
                     });
    preview.resize(1200, 800);
    preview.show();
    // processEvents after updatePreview lets the preview handle the update before the timing ends.
    const double previewTime = fastestOf(5, [&] {
        preview.updatePreview();
        QApplication::processEvents();
    });
    std::printf("  preview rendering %8.2f ms per update\n", previewTime);
    return 0;
}
