/*
 * Maps the paper-list index to its entries, its page size in millimetres and the frame-line factor
 * for a printer resolution. `nominalSizeMm` falls back to A4 wherever `pageSizeMm` returns
 * nothing.
 */
#include "PaperFormats.h"

#include "core/settings/StoredSettings.h"

namespace PaperFormats
{

const QStringList &labels()
{
    // The order of the entries follows the `Index` enum, so the entry at position i names the
    // paper `pageSizeMm` sizes for index i.
    static const QStringList all = {QStringLiteral("241mm二等分"), QStringLiteral("241mm三等分"),
                                    QStringLiteral("190mm二等分"), QStringLiteral("190mm三等分"),
                                    QStringLiteral("A4"),          QStringLiteral("B5")};
    return all;
}

std::optional<QSizeF> pageSizeMm(int index, int customWidthMm, int customHeightMm)
{
    switch (index) {
    case Half241:
        return QSizeF(241, 140);
    case Third241Custom:
        // Example: a custom size of 241 x 93 becomes a page of 241 x 97 mm.
        return QSizeF(customWidthMm, customHeightMm + 4);
    case Half190:
        return QSizeF(190, 140);
    case Third190:
        return QSizeF(190, 93.3);
    case A4:
        return QSizeF(210, 297);
    case B5:
        return QSizeF(182, 257);
    default:
        return std::nullopt;
    }
}

QSizeF nominalSizeMm(const StoredSettings &stored)
{
    // Index `PrinterOwn` and any unknown index give no size, so A4 stands in.
    return pageSizeMm(stored.paper, stored.paperWidthMm, stored.paperHeightMm)
        .value_or(QSizeF(210, 297));
}

double lineWidthFactor(int dotsPerInch, double current)
{
    // The factor is dpi / 300: 600 dpi gives 2.0 and 150 dpi gives 0.5.
    return dotsPerInch > 0 ? dotsPerInch * 0.0033333333333333335 : current;
}

} // namespace PaperFormats
