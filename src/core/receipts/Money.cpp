#include "Money.h"

#include "core/base/TextNumber.h"

#include <cmath>

namespace Money
{

std::optional<Fen> fromText(QStringView text)
{
    return fromNumber(TextNumber::toDouble(text));
}

std::optional<Fen> fromNumber(double amount)
{
    // Beyond this a double no longer holds every fen.
    constexpr double Countable = 9e13;
    if (!std::isfinite(amount) || std::fabs(amount) >= Countable)
        return std::nullopt;
    // The decimal text "%.2f" gives, read digit by digit: the rounding the stored amounts had.
    const QString figures = QString::asprintf("%.2f", std::fabs(amount));
    const qsizetype point = figures.indexOf(QLatin1Char('.'));
    Fen fen = 0;
    for (qsizetype i = 0; i < figures.size(); ++i) {
        if (i != point)
            fen = fen * 10 + (figures[i].unicode() - '0');
    }
    return amount < 0 ? -fen : fen;
}

QString text(Fen amount)
{
    const Fen whole = amount / 100;
    const int cents = int(amount % 100);
    const QString sign = amount < 0 ? QStringLiteral("-") : QString();
    return sign + QStringLiteral("%1.%2")
                      .arg(std::llabs(whole))
                      .arg(std::abs(cents), 2, 10, QLatin1Char('0'));
}

QString inFen(const QString &column)
{
    return QStringLiteral("cast(round(%1 * 100) as bigint)").arg(column);
}

QString sumInFen(const QString &column)
{
    return QStringLiteral("cast(coalesce(sum(%1), 0) as bigint)").arg(inFen(column));
}

} // namespace Money
