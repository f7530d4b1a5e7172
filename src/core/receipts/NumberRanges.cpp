/*
 * Turns a list of receipt numbers into the short comma-and-tilde text and back. Both directions
 * step with nextReceiptNumber, so a range stands for exactly the numbers that stepping reaches
 * from its first number.
 */
#include "NumberRanges.h"

#include "Receipt.h"

namespace
{

const QChar RangeMark = QLatin1Char('~');
const QChar Separator = QLatin1Char(',');

QString rangeText(const QString &first, const QString &last)
{
    // A range of a single number is written as that number alone, with no mark.
    return first == last ? first : first + RangeMark + last;
}

} // namespace

namespace NumberRanges
{

QString join(const QStringList &numbers)
{
    QStringList ranges;
    QString first;
    QString last;
    for (const QString &number : numbers) {
        // A number extends the open range only when it is exactly the successor of the range's
        // last number: "0000010", "0000011", "0000013" give "0000010~0000011,0000013".
        if (!first.isEmpty() && number == nextReceiptNumber(last)) {
            last = number;
            continue;
        }
        if (!first.isEmpty())
            ranges << rangeText(first, last);
        first = last = number;
    }
    if (!first.isEmpty())
        ranges << rangeText(first, last);
    return ranges.join(Separator);
}

QStringList expand(const QString &ranges, qsizetype limit)
{
    QStringList numbers;
    for (const QString &range : ranges.split(Separator, Qt::SkipEmptyParts)) {
        const QString first = range.section(RangeMark, 0, 0);
        const QString last = range.section(RangeMark, -1);
        for (QString number = first; numbers.size() < limit; number = nextReceiptNumber(number)) {
            numbers << number;
            // Stops at the range's last number, and also once furtherNumber shows the walk is not
            // behind it, so a reversed range such as "0000005~0000003" gives only "0000005"
            // instead of counting on to the limit.
            if (number == last || furtherNumber(number, last) == number)
                break;
        }
    }
    return numbers;
}

} // namespace NumberRanges
