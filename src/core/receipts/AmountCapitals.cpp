/*
 * Writes an amount in Chinese capitals from its text with two decimals: the integer digits are
 * read from the right, each nonzero one written with its unit, and zeros inside the number become
 * one 零. The fraction adds 角 and 分, or 整 when both are zero.
 */
#include "AmountCapitals.h"

#include <cmath>

namespace
{

const QString Digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString IntegerUnits = QStringLiteral("元拾佰仟万拾佰仟亿拾佰仟");

QString integerUnit(qsizetype position)
{
    return position < IntegerUnits.size() ? QString(IntegerUnits[position]) : QString();
}

QString integerPart(QStringView digits)
{
    QString result;
    bool pendingZero = false;
    bool pendingGroup = false;
    for (qsizetype j = 0; j < digits.size(); ++j) {
        // j counts digits from the right, and m is the digit's place within its group of four.
        const int digit = digits[digits.size() - 1 - j].unicode() - '0';
        const qsizetype m = j % 4;
        // At a group's first digit the group's unit (万 or 亿) is owed; it is written by the first
        // nonzero digit of that group. "100000": digits 0 to 4 are zero, digit 5 writes 壹拾 and the
        // owed 万, giving 壹拾万.
        if (m == 0 && j > 0)
            pendingGroup = true;
        if (digit == 0) {
            if (m != 0)
                pendingZero = true;
            continue;
        }
        // The number is built leftwards, so lower holds what the digits to the right already
        // wrote.
        const QString lower = result;
        result = Digits[digit];
        if (j > 0) {
            result += integerUnit(j);
            if (m != 0 && pendingGroup)
                result += integerUnit(j - m);
            pendingGroup = false;
        }
        // "10005": zeros at places 1 to 3 owe a 零, which the 1 at place 4 writes before 伍, giving
        // 壹万零伍. Trailing zeros owe none, because lower is then empty.
        if (pendingZero) {
            if (!lower.isEmpty())
                result += Digits[0];
            pendingZero = false;
        }
        result += lower;
    }
    return result;
}

QString fractionPart(int tenths, int hundredths)
{
    if (tenths == 0 && hundredths == 0)
        return QStringLiteral("整");
    QString result = Digits[tenths];
    if (tenths != 0)
        result += QStringLiteral("角");
    if (hundredths != 0)
        result += Digits[hundredths] + QStringLiteral("分");
    return result;
}

// The capitals of an amount's figures with two decimals ("1234.50").
QString capitalsOfFigures(bool negative, const QString &figures)
{
    const qsizetype point = figures.indexOf(QLatin1Char('.'));
    // %.2f writes no point for an infinite or NaN amount.
    if (point < 0)
        return QString(); // not a finite number
    const QString integer = integerPart(QStringView(figures).left(point));
    const int tenths = figures[point + 1].unicode() - '0';
    const int hundredths = figures[point + 2].unicode() - '0';
    QString text;
    if (!integer.isEmpty())
        text = integer + IntegerUnits[0] + fractionPart(tenths, hundredths);
    else if (tenths == 0 && hundredths == 0)
        text = QStringLiteral("零元整");
    else // below one yuan, bills write the fraction alone: 伍角, 伍分, 伍角伍分
        text = fractionPart(tenths, hundredths).mid(tenths == 0 ? 1 : 0);
    return negative ? QStringLiteral("负") + text : text;
}

} // namespace

QString AmountToCapitals(double amount)
{
    const bool negative = amount < 0;
    return capitalsOfFigures(negative, QString::asprintf("%.2f", negative ? -amount : amount));
}

QString capitalsOf(Money::Fen amount)
{
    return capitalsOfFigures(amount < 0, Money::text(amount < 0 ? -amount : amount));
}

// 999999999999.995 rounds to fen as 1000000000000.00, thirteen integer digits.
bool amountFitsCapitals(double amount)
{
    // Below the point where rounding to fen gives a thirteenth integer digit.
    return std::isfinite(amount) && std::fabs(amount) < 999999999999.995;
}
