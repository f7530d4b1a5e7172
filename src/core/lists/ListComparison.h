#pragma once

#include <QString>

// How a list column sorts, guessed from the text of its second row: a text with a full stop
// sorts as a decimal, one with 年, 月 and 日 as a date, one of digits only as an integer, and
// anything else (the empty text included) as text in GBK byte order.
namespace ListComparison
{

enum class Kind { Integer, Text, Decimal, Date };

Kind guessKind(const QString &sample);

struct DateKey {
    int year = 0;
    int month = 0;
    int day = 0;
};

// 2016年5月20日 gives 2016, 5, 20; a part whose mark is missing reads as 0.
DateKey dateKey(const QString &text);

} // namespace ListComparison
