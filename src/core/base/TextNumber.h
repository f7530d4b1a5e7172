#pragma once

#include <QString>
#include <QStringView>

// How the program reads a typed or stored text as a number: leading blanks and one sign are
// skipped, then decimal digits are taken up to the first other character. A text without
// leading digits reads as 0. Decimal reading also takes an optional fraction after a point.
namespace TextNumber
{

// Integers beyond the range of the type read as its nearest limit.
qint64 toInt64(QStringView text);
int toInt(QStringView text);
// A number too large for a double reads as an infinity.
double toDouble(QStringView text);
// The decimal digits that integer reading takes, without blanks and sign.
QStringView leadingDigits(QStringView text);

} // namespace TextNumber
