/*
 * Builds the texts a receipt prints, either from a date or from a stored ledger row whose columns
 * 1-9 map onto the fields.
 */
#include "PrintTexts.h"

#include "core/base/TextNumber.h"
#include "core/receipts/AmountCapitals.h"

QString PrintTexts::formatDate(const QDate &date)
{
    // `%.2d` pads month and day to two digits, so 5 May prints as 05月.
    return QString::asprintf("%d年%.2d月%.2d日", date.year(), date.month(), date.day());
}

PrintTexts PrintTexts::fromLedgerRow(const QStringList &columns)
{
    const QString stored = columns.value(2);
    PrintTexts texts;
    texts.number = columns.value(1);
    // The stored text is read at fixed positions 0-3, 5-6 and 8-9, so "2016-05-20" gives
    // 2016年05月20日 whatever its separators are.
    texts.date = stored.mid(0, 4) + QStringLiteral("年") + stored.mid(5, 2) + QStringLiteral("月") +
                 stored.mid(8, 2) + QStringLiteral("日");
    texts.payer = columns.value(3);
    texts.item = columns.value(4);
    texts.method = columns.value(5);
    texts.amount = columns.value(6);
    // An amount that does not parse as money prints the capitals of zero.
    texts.capitals = capitalsOf(Money::fromText(texts.amount).value_or(0));
    texts.unit = columns.value(7);
    texts.payee = columns.value(8);
    texts.remark = columns.value(9);
    return texts;
}
