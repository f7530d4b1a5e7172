#pragma once

#include <QString>
#include <QStringList>

// A list of receipt numbers written short: numbers that follow each other one by one
// ("0000010", "0000011", "0000012") as one range "0000010~0000012", separated by commas.
namespace NumberRanges
{

// The numbers in the given order; a number that does not follow its predecessor starts a range.
QString join(const QStringList &numbers);
// Every number the text names, in order; at most `limit` of them.
QStringList expand(const QString &ranges, qsizetype limit);

} // namespace NumberRanges
