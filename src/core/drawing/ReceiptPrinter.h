#pragma once

#include "ReceiptDrawing.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class FormUnderlay;
class QPrinter;
class SettingsStore;

// Sends receipts to the printer: one job of one page per receipt, straight to the run's printer
// with no dialog, on the paper of the stored paper format, drawn with the run's settings.
namespace ReceiptPrinter
{

inline const QString DocumentName = QStringLiteral("收款收据");
inline const QString NoPrinterMessage =
    QStringLiteral("获取打印机失败，请确认打印机硬件及驱动程序是否已安装好！");

// A printer by name; nothing when the name is empty or no such printer exists.
std::unique_ptr<QPrinter> GetPrinterDevice(const QString &printerName);

// The run's printer, or the system's default printer (which then becomes the run's printer for
// the rest of the run); nothing when neither exists.
std::unique_ptr<QPrinter> AcquirePrinterSettings(SettingsStore &settings);

// Sets the stored paper format on the printer.
void PreparePrinterPaper(QPrinter &printer, const StoredSettings &stored);

// What only the preview draws: the picture of the pre-printed form under the values, and print
// offsets (screen pixels) being tried in place of the stored ones.
struct PreviewExtras {
    const FormUnderlay *form = nullptr;
    std::optional<QPoint> offset;
};

// The printer-to-screen resolution ratios and the printable area, and the receipt drawn there.
void renderReceipt(QPrinter &printer, const SettingsStore &settings, const PrintTexts &texts,
                   bool printDate, const PreviewExtras &extras = {});
// The receipt as the settings draw it on a page of the resolution, moved by the offset given in
// place of the stored one.
ReceiptDrawing drawingFor(const SettingsStore &settings, const PrintTexts &texts, bool printDate,
                          int dotsPerInch, std::optional<QPoint> offset = std::nullopt);

// Prints the calibration page on the run's printer and paper. Says so when there is no
// printer.
bool PrintCalibrationPage(SettingsStore &settings);

// Prints the texts as one receipt. Says so and prints nothing when there is no printer.
bool PrintReceipt(SettingsStore &settings, const PrintTexts &texts, bool printDate);

// Pixels per inch of the screen the main window is on.
QSize screenDotsPerInch();

} // namespace ReceiptPrinter
