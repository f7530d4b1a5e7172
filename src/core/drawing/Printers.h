#pragma once

#include <QString>

namespace Printers
{

// The system's default printer, or the empty text when there is none.
QString defaultPrinterName();

} // namespace Printers
