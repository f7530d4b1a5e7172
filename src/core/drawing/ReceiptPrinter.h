#pragma once

#include "ReceiptDrawing.h"

#include <QString>

#include <memory>

class QPrinter;

// Sends receipts to the printer: one job of one page per receipt, straight to the current
// printer with no dialog, on the paper of the stored paper format.
namespace ReceiptPrinter
{

inline const QString DocumentName = QStringLiteral("收款收据");
inline const QString NoPrinterMessage =
    QStringLiteral("获取打印机失败，请确认打印机硬件及驱动程序是否已安装好！");

// A printer by name; nothing when the name is empty or no such printer exists.
std::unique_ptr<QPrinter> GetPrinterDevice(const QString &printerName);

// The current printer, or the system's default printer (which then becomes the current printer
// for the rest of the run); nothing when neither exists.
std::unique_ptr<QPrinter> AcquirePrinterSettings();

// Sets the stored paper format on the printer and takes its line-width factor.
void PreparePrinterPaper(QPrinter &printer);

// The printer-to-screen resolution ratios and the printable area, and the receipt drawn there.
void renderReceipt(QPrinter &printer, const PrintTexts &texts, bool printDate);
// The receipt as the stored settings draw it on a page of the resolution.
ReceiptDrawing drawingFor(const PrintTexts &texts, bool printDate, int dotsPerInch);

// Prints the calibration page on the current printer and paper. Says so when there is no
// printer.
bool PrintCalibrationPage();

// Prints the texts as one receipt. Says so and prints nothing when there is no printer.
bool PrintReceipt(const PrintTexts &texts, bool printDate);

// Pixels per inch of the screen the main window is on.
QSize screenDotsPerInch();

} // namespace ReceiptPrinter
