#include "TypedAmount.h"

#include "AmountCapitals.h"

#include <QRegularExpression>

namespace
{

// The plain text of what was typed: full-width forms folded, the Chinese decimal points made
// points, blanks of any width made one kind.
QString folded(const QString &typed)
{
    QString text = typed.normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x3002), QLatin1Char('.')); // 。
    text.replace(QChar(0x2212), QLatin1Char('-')); // − as typed by some input methods
    for (QChar &c : text) {
        if (c.isSpace())
            c = QLatin1Char(' ');
    }
    return text.trimmed();
}

struct Parts {
    bool negative = false;
    QString integerDigits;
    QString fractionDigits;
};

std::optional<Parts> partsOf(const QString &text)
{
    // Sign and currency sign in either order, groups of three separated by one kind of
    // separator or none, an optional fraction, an optional 元.
    static const QRegularExpression amount(
        QStringLiteral("^(?:([+-])\\s*)?(?:\\x{00A5}\\s*)?(?:([+-])\\s*)?"
                       "(\\d{1,3}(?:,\\d{3})+|\\d{1,3}(?: \\d{3})+|\\d*)"
                       "(?:\\.(\\d*))?\\s*(?:\\x{5143})?$"));
    const QRegularExpressionMatch match = amount.match(text);
    if (!match.hasMatch() || (match.hasCaptured(1) && match.hasCaptured(2)))
        return std::nullopt;
    Parts parts;
    parts.negative =
        match.captured(1) == QLatin1String("-") || match.captured(2) == QLatin1String("-");
    parts.integerDigits = match.captured(3).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    parts.fractionDigits = match.captured(4);
    if (parts.integerDigits.isEmpty() && parts.fractionDigits.isEmpty())
        return std::nullopt;
    return parts;
}

// Whole fen of the digits, rounded half away from zero at the third decimal; nothing beyond the
// largest amount a receipt holds.
std::optional<Money::Fen> fenOf(const Parts &parts)
{
    QString integer = parts.integerDigits;
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    // Fifteen digits of fen still fit a 64-bit count with room to round.
    if (integer.size() > 13)
        return std::nullopt;
    const QString fraction = parts.fractionDigits.leftJustified(3, QLatin1Char('0'));
    Money::Fen fen = integer.toLongLong() * 100 + fraction.left(2).toLongLong();
    if (fraction[2] >= QLatin1Char('5'))
        ++fen;
    if (fen > Money::LargestReceipt)
        return std::nullopt;
    return parts.negative ? -fen : fen;
}

} // namespace

TypedAmount TypedAmount::read(const QString &typed)
{
    const QString text = folded(typed);
    if (text.isEmpty())
        return {Reading::Empty, 0};
    const std::optional<Parts> parts = partsOf(text);
    if (!parts)
        return {Reading::NotANumber, 0};
    const std::optional<Money::Fen> fen = fenOf(*parts);
    if (!fen)
        return {Reading::TooLarge, 0};
    return {*fen == 0 ? Reading::Zero : Reading::Amount, *fen};
}

QString TypedAmount::capitals() const
{
    switch (reading) {
    case Reading::Amount:
    case Reading::Zero:
        return capitalsOf(fen);
    case Reading::NotANumber:
        return QStringLiteral("（金额不是一个数字）");
    case Reading::TooLarge:
        return QStringLiteral("（金额太大）");
    case Reading::Empty:
        break;
    }
    return QString();
}
