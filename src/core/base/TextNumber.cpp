#include "TextNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{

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
    // Blanks are the space and tab through carriage return, which takes in line feed, vertical tab
    // and form feed, as C's isspace does.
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

bool hasNonZeroDigit(QStringView digits)
{
    return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != QLatin1Char('0'); });
}

} // namespace

namespace TextNumber
{

qint64 toInt64(QStringView text)
{
    const SignedStart start = skipBlanksAndSign(text);
    // One more than the largest qint64 is the magnitude of its minimum, so the most negative value
    // can be read exactly.
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    quint64 value = 0;
    for (qsizetype i = start.position; i < text.size() && isDigit(text[i]); ++i) {
        const quint64 digit = text[i].unicode() - '0';
        // (limit - digit) / 10 is the largest value that can still take this digit; past it, value
        // stays at limit for the rest of the digits.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    if (start.negative)
        return value == limit ? std::numeric_limits<qint64>::min() : -qint64(value);
    // Positive text at the limit clamps to the maximum: "9223372036854775808" reads as
    // 9223372036854775807.
    return qint64(std::min(value, limit - 1));
}

int toInt(QStringView text)
{
    return int(std::clamp<qint64>(toInt64(text), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

QStringView leadingDigits(QStringView text)
{
    const SignedStart start = skipBlanksAndSign(text);
    qsizetype end = start.position;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return text.mid(start.position, end - start.position);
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
        // A point with no digit on either side is not taken, so "." and "-." read as 0, while "5."
        // and ".5" both take the point.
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
    const std::from_chars_result read = std::from_chars(
        digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    // Out of range is either too large (a nonzero digit before the point) or too small.
    if (read.ec == std::errc::result_out_of_range)
        value = hasNonZeroDigit(text.mid(start.position, integerDigits)) ? HUGE_VAL : 0.0;
    // The sign is applied last, so "-0" gives a negative zero.
    return start.negative ? -value : value;
}

} // namespace TextNumber
