#pragma once

#include <QString>
#include <QStringView>

// How the program reads a typed or stored text as a number: leading blanks and one sign are
// skipped, then decimal digits are taken up to the first other character. A text without
// leading digits reads as 0. Decimal reading also takes an optional fraction after a point.
namespace TextNumber
{

int toInt(QStringView text);
double toDouble(QStringView text);

} // namespace TextNumber
