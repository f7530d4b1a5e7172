#include "ReceiptPrinter.h"

#include "CalibrationPage.h"
#include "PaperFormats.h"
#include "Printers.h"
#include "app/SharedValues.h"
#include "core/base/Notices.h"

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
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::unique_ptr<QPrinter> AcquirePrinterSettings()
{
    QString &current = shared().settings.printerName;
    if (auto printer = GetPrinterDevice(current))
        return printer;
    current = Printers::defaultPrinterName();
    return GetPrinterDevice(current);
}

void PreparePrinterPaper(QPrinter &printer)
{
    const StoredSettings &s = shared().settings;
    if (const auto size = PaperFormats::pageSizeMm(s.paperSet, s.paperXSet, s.paperYSet))
        printer.setPageSize(
            QPageSize(*size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    // The receipt fills the printable area: no margins beyond what the printer needs.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    double &factor = shared().lineWidthFactor;
    factor = PaperFormats::lineWidthFactor(printer.resolution(), factor);
}

QSize screenDotsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {96, 96};
    return {qRound(screen->logicalDotsPerInchX()), qRound(screen->logicalDotsPerInchY())};
}

ReceiptDrawing drawingFor(const PrintTexts &texts, bool printDate, int dotsPerInch)
{
    const QSize screen = screenDotsPerInch();
    return ReceiptDrawing(texts, DrawingSettings::current(printDate), shared().printFonts,
                          double(dotsPerInch) / screen.width(),
                          double(dotsPerInch) / screen.height());
}

namespace
{

QRect printableArea(const QPrinter &printer)
{
    return QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
}

} // namespace

void renderReceipt(QPrinter &printer, const PrintTexts &texts, bool printDate)
{
    const QRect printable = printableArea(printer);
    ReceiptDrawing drawing = drawingFor(texts, printDate, printer.resolution());
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    drawing.DrawReceipt(painter, printable);
    painter.end();
}

bool PrintReceipt(const PrintTexts &texts, bool printDate)
{
    const std::unique_ptr<QPrinter> printer = AcquirePrinterSettings();
    if (!printer) {
        Notices::show({NoPrinterMessage, QString(), Notice::Icon::None});
        return false;
    }
    PreparePrinterPaper(*printer);
    printer->setDocName(DocumentName);
    renderReceipt(*printer, texts, printDate);
    return true;
}

bool PrintCalibrationPage()
{
    const std::unique_ptr<QPrinter> printer = AcquirePrinterSettings();
    if (!printer) {
        Notices::show({NoPrinterMessage, QString(), Notice::Icon::None});
        return false;
    }
    PreparePrinterPaper(*printer);
    printer->setDocName(CalibrationPage::Title);
    QPainter painter;
    if (!painter.begin(printer.get()))
        return false;
    CalibrationPage::draw(painter, printer->resolution(), printableArea(*printer));
    return painter.end();
}

} // namespace ReceiptPrinter
