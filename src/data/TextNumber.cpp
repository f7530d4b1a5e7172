#include "TextNumber.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace
{

// Where the digits begin once blanks and at most one sign are skipped; negative only for '-'.
struct SignedStart {
    qsizetype position = 0;
    bool negative = false;
};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QChar c)
{
    // Space and the ASCII controls from tab to carriage return: tab, line feed, vertical tab, form
    // feed and carriage return.
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

SignedStart skipBlanksAndSign(QStringView text)
{
    SignedStart start;
    while (start.position < text.size() && isBlank(text[start.position]))
        ++start.position;
    if (start.position < text.size()) {
        const QChar c = text[start.position];
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            start.negative = c == QLatin1Char('-');
            ++start.position;
        }
    }
    return start;
}

} // namespace

namespace TextNumber
{

int toInt(QStringView text)
{
    const SignedStart start = skipBlanksAndSign(text);
    // One past INT_MAX so that a negative text can reach INT_MIN: "-2147483649" stops growing at
    // 2147483648 and returns INT_MIN, while "2147483649" is cut back to INT_MAX at the end.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (qsizetype i = start.position; i < text.size() && isDigit(text[i]); ++i)
        value = std::min(limit, value * 10 + (text[i].unicode() - '0'));
    if (start.negative)
        return int(-value);
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

double toDouble(QStringView text)
{
    const SignedStart start = skipBlanksAndSign(text);
    qsizetype end = start.position;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    const qsizetype integerDigits = end - start.position;
    qsizetype fractionDigits = 0;
    if (end < text.size() && text[end] == QLatin1Char('.')) {
        qsizetype fractionEnd = end + 1;
        while (fractionEnd < text.size() && isDigit(text[fractionEnd]))
            ++fractionEnd;
        fractionDigits = fractionEnd - end - 1;
        // A lone point with no digit on either side is not taken, so "." reads as 0, while "5."
        // and ".5" keep their point.
        if (integerDigits + fractionDigits > 0)
            end = fractionEnd;
    }
    if (integerDigits + fractionDigits == 0)
        return 0.0;
    // Digits and one point, copied for the locale-independent reader.
    std::string digits;
    digits.reserve(size_t(end - start.position) + 1);
    for (qsizetype i = start.position; i < end; ++i)
        digits.push_back(char(text[i].unicode()));
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    return start.negative ? -value : value;
}

} // namespace TextNumber
