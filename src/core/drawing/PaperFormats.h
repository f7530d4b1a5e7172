#pragma once

#include <QSizeF>
#include <QStringList>

#include <optional>

struct StoredSettings;

// The paper a receipt is printed on; each print is one receipt on one page of this size.
namespace PaperFormats
{

constexpr double MillimetresPerInch = 25.4;

enum Index { Half241, Third241Custom, Half190, Third190, A4, B5, PrinterOwn, Count };

// The entries of the paper list, indexes 0-5.
const QStringList &labels();

// The page size in millimetres for the paper index; index 1 is the custom size with 4 mm added
// to its height. Nothing for index 6 and unknown indexes: the printer keeps its own size.
std::optional<QSizeF> pageSizeMm(int index, int customWidthMm, int customHeightMm);

// The page size of the stored paper, or A4's where the printer keeps its own size.
QSizeF nominalSizeMm(const StoredSettings &stored);

// The width factor of the frame lines for a printer resolution (1.0 at 300 dpi); a resolution
// that is not positive keeps the current factor.
double lineWidthFactor(int dotsPerInch, double current);

} // namespace PaperFormats
