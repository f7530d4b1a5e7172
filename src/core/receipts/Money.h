#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Amounts of money as whole numbers of fen, from the moment a typed or stored text is read until
// the amount is bound to a statement or shown: sums and differences of amounts stay exact.
namespace Money
{

using Fen = qint64;

// The largest amount a receipt is saved with: twelve integer digits, what the capitals can say
// with every unit and both engines store.
constexpr Fen LargestReceipt = 99999999999999;

// The amount a text means, read as a number as the form reads it (blanks, a sign, digits and one
// point; whatever follows is ignored) and rounded to the fen as "%.2f" rounds it. Nothing when it
// is too large to count in fen.
std::optional<Fen> fromText(QStringView text);
std::optional<Fen> fromNumber(double amount);

// The amount with two decimals, as "%.2f" writes it: "1234.50", "-0.05". Statements bind this
// text too: both engines read it exactly into their money column.
QString text(Fen amount);

// A money column in whole fen, and the exact sum of such a column (0 for no rows), on either
// engine.
QString inFen(const QString &column);
QString sumInFen(const QString &column);

} // namespace Money
