/*
 * Resolves the stored printer choice to a printer name through Qt's printer information.
 */
#include "Printers.h"

#include <QPrinterInfo>

namespace Printers
{

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QString chosenPrinter(const QString &storedChoice)
{
    return storedChoice == QLatin1String("1") ? defaultPrinterName() : storedChoice;
}

} // namespace Printers
