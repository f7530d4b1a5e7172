/*
 * Formats receipt fields for the ledger, steps and compares receipt numbers by their leading
 * digits through TextNumber, stamps the stored date text, and maps stored statuses to the ledger's
 * words.
 */
#include "Receipt.h"

#include "core/base/TextNumber.h"

#include <limits>

QStringList Receipt::texts() const
{
    // The amount is written through Money::text, so the ledger shows it with two decimals like the
    // other amounts.
    return {number, dateTime, payer, items, payModule, Money::text(amount), company, payee, remark};
}

namespace
{

// A decimal digit string plus one, as long as it needs to be.
QString incrementedDigits(QStringView digits)
{
    QString result = digits.toString();
    // Carries from the right: "199" gives "200", and an all-nines string such as "999" falls
    // through to the prepended "1", giving "1000".
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result[i] != QLatin1Char('9')) {
            result[i] = QChar(result[i].unicode() + 1);
            return result;
        }
        result[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + result;
}

} // namespace

QString nextReceiptNumber(const QString &savedNumber)
{
    const qint64 saved = TextNumber::toInt64(savedNumber);
    // Below the 64-bit maximum one more still fits, and "%.7lld" pads to at least seven digits
    // (123 gives "0000124"); at the maximum the digits are incremented as text instead, so nothing
    // overflows.
    if (saved < std::numeric_limits<qint64>::max())
        return QString::asprintf("%.7lld", saved + 1);
    return incrementedDigits(TextNumber::leadingDigits(savedNumber));
}

QString typedReceiptNumber(const QString &typed)
{
    return typed.normalized(QString::NormalizationForm_KC);
}

QString furtherNumber(const QString &first, const QString &second)
{
    const auto count = [](const QString &number) {
        QStringView digits = TextNumber::leadingDigits(number);
        // Leading zeros are dropped, keeping at least one digit, so "0000021" is read as "21" and
        // "0000005" as "5".
        while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
            digits = digits.mid(1);
        return digits;
    };
    const QStringView a = count(first);
    const QStringView b = count(second);
    // A longer digit string is the larger count; equal lengths compare as text, which for digits
    // is numeric order. On equal digits the first number is returned.
    const bool secondFurther = a.size() != b.size() ? b.size() > a.size() : b.compare(a) > 0;
    return secondFurther ? second : first;
}

QString receiptDateTime(const QDate &date, const QTime &time)
{
    // Zero padding gives every field a fixed width, so stored dates sort as text in time order,
    // which the month ranges in the statistics rely on.
    return QString::asprintf("%d-%.2d-%.2d %.2d:%.2d:%.2d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second());
}

QString ReceiptStatus::shownText(const QString &stored)
{
    if (stored == NormalValue)
        return NormalText;
    if (stored == VoidedValue)
        return VoidedText;
    // Any other stored value yields an empty text.
    return QString();
}
