#pragma once

#include "PrintTexts.h"
#include "core/base/WorkProgress.h"

#include <QString>

#include <functional>

class SettingsStore;

// Receipts and the calibration page as PDF files, drawn as the printer draws them, at the size
// of the stored paper format (A4 when the printer decides), with their fonts embedded. A file
// appears only when it is complete.
namespace ReceiptPdf
{

struct Page {
    PrintTexts texts;
    bool voided = false; // stamped "作废" across the page
};
using PageSource = std::function<Page(int index)>;

inline const QString VoidStamp = QStringLiteral("作废");

// One page per receipt, pages 0 to count - 1 in order; each is drawn when it is written. A
// cancelled write leaves no file.
bool writeReceipts(const QString &path, const SettingsStore &settings, const QString &title,
                   int count, const PageSource &pageAt, bool printDate,
                   WorkProgress &progress = WorkProgress::unwatched());
bool writeCalibrationPage(const QString &path, const SettingsStore &settings);

} // namespace ReceiptPdf
