#include "Printers.h"

#include <QPrinterInfo>

namespace Printers
{

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

} // namespace Printers
