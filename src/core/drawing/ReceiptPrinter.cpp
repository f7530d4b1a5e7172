/*
 * Finds a printer, sets its paper and margins, and draws a receipt or the calibration page on it.
 * `drawingFor` converts the stored screen-pixel settings with the ratio of the device's resolution
 * to the primary screen's. It serves the printer, the preview and the PDF writer alike.
 * `PrintReceipt` and `PrintCalibrationPage` each take a fresh printer, prepare its paper and paint
 * one page; the page is printed when the painter ends.
 */
#include "ReceiptPrinter.h"

#include "CalibrationPage.h"
#include "FormUnderlay.h"
#include "PaperFormats.h"
#include "Printers.h"
#include "core/base/Notices.h"
#include "core/settings/SettingsStore.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

namespace ReceiptPrinter
{

std::unique_ptr<QPrinter> GetPrinterDevice(const QString &printerName)
{
    if (printerName.isEmpty())
        return nullptr;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return nullptr;
    // The high-resolution mode makes the printer report its device resolution, which is then used
    // for the ratios and pen widths.
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::unique_ptr<QPrinter> AcquirePrinterSettings(SettingsStore &settings)
{
    // The stored choice "1" resolves to the system default.
    if (auto printer = GetPrinterDevice(Printers::chosenPrinter(settings.values().printerName)))
        return printer;
    // When the stored printer cannot be found, the default printer's name is recorded for this
    // run. The name is then read back from the store, so the same printer is used on later calls.
    settings.usePrinterForThisRun(Printers::defaultPrinterName());
    return GetPrinterDevice(settings.values().printerName);
}

void PreparePrinterPaper(QPrinter &printer, const StoredSettings &s)
{
    // For `PrinterOwn` and unknown indexes the printer keeps its own page size; the margins are
    // cleared in every case.
    if (const auto size = PaperFormats::pageSizeMm(s.paper, s.paperWidthMm, s.paperHeightMm))
        printer.setPageSize(
            QPageSize(*size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    // The receipt fills the printable area: no margins beyond what the printer needs.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QSize screenDotsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the ratios are computed against 96 dpi.
    if (!screen)
        return {96, 96};
    return {qRound(screen->logicalDotsPerInchX()), qRound(screen->logicalDotsPerInchY())};
}

ReceiptDrawing drawingFor(const SettingsStore &settings, const PrintTexts &texts, bool printDate,
                          int dotsPerInch, std::optional<QPoint> offset)
{
    const QSize screen = screenDotsPerInch();
    DrawingSettings drawing =
        DrawingSettings::from(settings.values(), settings.sealPath(), printDate, dotsPerInch);
    if (offset) {
        drawing.offsetX = offset->x();
        drawing.offsetY = offset->y();
    }
    // Each ratio is the device dpi divided by the screen's dpi on that axis. Example: 600 / 96 =
    // 6.25.
    return ReceiptDrawing(texts, drawing, settings.fonts(), double(dotsPerInch) / screen.width(),
                          double(dotsPerInch) / screen.height());
}

namespace
{

QRect printableArea(const QPrinter &printer)
{
    // The origin is 0, 0 because the painter's origin is at the printable area's top-left; only
    // the area's size is taken from the layout.
    return QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
}

} // namespace

void renderReceipt(QPrinter &printer, const SettingsStore &settings, const PrintTexts &texts,
                   bool printDate, const PreviewExtras &extras)
{
    const QRect printable = printableArea(printer);
    ReceiptDrawing drawing =
        drawingFor(settings, texts, printDate, printer.resolution(), extras.offset);
    QPainter painter;
    // If painting cannot begin, nothing is drawn and no error is reported.
    if (!painter.begin(&printer))
        return;
    // The form picture is drawn first so the values lie on top of it.
    if (extras.form)
        extras.form->draw(painter, printer.resolution());
    drawing.DrawReceipt(painter, printable);
    painter.end();
}

bool PrintReceipt(SettingsStore &settings, const PrintTexts &texts, bool printDate)
{
    const std::unique_ptr<QPrinter> printer = AcquirePrinterSettings(settings);
    if (!printer) {
        // The notice is shown before returning, so callers do not need to report the missing
        // printer themselves.
        Notices::show({NoPrinterMessage, QString(), Notice::Icon::None});
        return false;
    }
    PreparePrinterPaper(*printer, settings.values());
    printer->setDocName(DocumentName);
    // The page is sent to the printer when `renderReceipt` ends its painter.
    renderReceipt(*printer, settings, texts, printDate);
    return true;
}

bool PrintCalibrationPage(SettingsStore &settings)
{
    const std::unique_ptr<QPrinter> printer = AcquirePrinterSettings(settings);
    if (!printer) {
        Notices::show({NoPrinterMessage, QString(), Notice::Icon::None});
        return false;
    }
    PreparePrinterPaper(*printer, settings.values());
    printer->setDocName(CalibrationPage::Title);
    QPainter painter;
    if (!painter.begin(printer.get()))
        return false;
    CalibrationPage::draw(painter, settings, printer->resolution(), printableArea(*printer));
    // The result reports whether ending the painter, which finishes the page, succeeded.
    return painter.end();
}

} // namespace ReceiptPrinter
