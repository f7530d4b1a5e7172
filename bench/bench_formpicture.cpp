// Measures the form picture under the preview with a scan of a whole A4 form at 600 dpi: reading
// and preparing the picture once as the preview opens, and one move of the values (a preview
// update drawn on the screen) with the picture under them against the same update without it.
// Usage: bench_formpicture [dpi] (default 600).

#include "BenchSupport.h"

#include "core/drawing/FormUnderlay.h"
#include "core/drawing/ReceiptPrinter.h"
#include "core/settings/FormPicture.h"
#include "core/settings/SettingsStore.h"
#include "core/store/StoreConnection.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <cstdio>

namespace
{

constexpr double MmPerInch = 25.4;

// A blank A4 form with a frame and a grid of boxes, as a scanner gives it.
QImage scannedForm(int dpi)
{
    const double perMm = dpi / MmPerInch;
    QImage image(int(210 * perMm), int(297 * perMm), QImage::Format_RGB32);
    image.fill(QColor(250, 248, 240));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(200, 40, 40), 0.4 * perMm));
    painter.drawRect(QRectF(10 * perMm, 10 * perMm, 190 * perMm, 120 * perMm));
    for (int row = 1; row < 8; ++row)
        painter.drawLine(QPointF(10 * perMm, (10 + 15 * row) * perMm),
                         QPointF(200 * perMm, (10 + 15 * row) * perMm));
    return image;
}

double previewUpdate(QPrintPreviewWidget &preview)
{
    QWidget *viewport = preview.findChild<QGraphicsView *>()->viewport();
    return fastestOf(5, [&] {
        preview.updatePreview();
        viewport->grab(); // drawn as the screen would draw it
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int dpi = argc > 1 ? QByteArray(argv[1]).toInt() : 600;
    GeneratedStore store(0);
    const QString folder = store.path();
    SettingsStore settings(folder);
    settings.loadFonts();
    StoreConnection(DataSource::current())
        .execute(QStringLiteral("update USER_SET set paperSet = 4, printStyle = '1' where id = 1"));
    settings.load();

    const QImage scan = scannedForm(dpi);
    const double perMm = dpi / MmPerInch;
    const FormMarks marks{
        {10 * perMm, 10 * perMm}, {200 * perMm, 130 * perMm}, {10, 10}, {200, 130}};
    std::printf("A4 form scanned at %d dpi: %d x %d pixels\n", dpi, scan.width(), scan.height());
    for (const char *format : {"png", "jpg"}) {
        const QString chosen = QDir(folder).filePath(QStringLiteral("scan.") + format);
        if (!scan.save(chosen) || !settings.setFormPicture(chosen, marks)) {
            std::fprintf(stderr, "the %s picture could not be stored\n", format);
            return 1;
        }
        QString problem;
        const double load = fastestOf(3, [&] {
            FormUnderlay::load(settings.formPicture(), folder, QSizeF(210, 297), &problem);
        });
        std::printf("  read and prepare (%s)   %8.1f ms\n", format, load);
    }

    QString problem;
    const auto form =
        FormUnderlay::load(settings.formPicture(), folder, QSizeF(210, 297), &problem);
    if (!form) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    auto printer = ReceiptPrinter::AcquirePrinterSettings(settings);
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    ReceiptPrinter::PreparePrinterPaper(*printer, settings.values());
    ReceiptPrinter::PreviewExtras extras;
    QPrintPreviewWidget preview(printer.get());
    QObject::connect(
        &preview, &QPrintPreviewWidget::paintRequested, [&settings, &extras](QPrinter *target) {
            ReceiptPrinter::renderReceipt(*target, settings, PrintTexts(), true, extras);
        });
    preview.resize(1200, 900);
    preview.show();
    preview.setZoomFactor(1);
    QApplication::processEvents();
    const double rssBefore = residentMegabytes();
    const double without = previewUpdate(preview);
    extras.form = form.get();
    const double with = previewUpdate(preview);
    std::printf("  one move of the values, drawn at 100 %%\n");
    std::printf("    without the picture    %8.1f ms\n", without);
    std::printf("    with the picture       %8.1f ms\n", with);
    preview.setZoomFactor(2);
    std::printf("    with the picture, 200 %% %7.1f ms\n", previewUpdate(preview));
    std::printf("  resident memory %.0f MB (%.0f MB before the picture was drawn), peak %.0f MB\n",
                residentMegabytes(), rssBefore, peakMegabytes());
    return 0;
}
