#pragma once

#include <QString>

namespace Printers
{

// The system's default printer, or the empty text when there is none.
QString defaultPrinterName();

// The printer a stored choice names: "1", the choice of a new store, is the system's default.
QString chosenPrinter(const QString &storedChoice);

} // namespace Printers
