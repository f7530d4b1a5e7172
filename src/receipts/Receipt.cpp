/*
 * Builds the field list of a receipt, the next receipt number and the stored date-time text.
 */
#include "Receipt.h"

#include "data/TextNumber.h"

QStringList Receipt::texts() const
{
    return {number, dateTime, payer, items, payModule, amount, company, payee, remark};
}

QString nextReceiptNumber(const QString &savedNumber)
{
    // The result is padded to at least seven digits: a saved "0000041" gives "0000042".
    return QString::asprintf("%.7lld", qint64(TextNumber::toInt(savedNumber)) + 1);
}

QString receiptDateTime(const QDate &date, const QTime &time)
{
    return QString::asprintf("%d-%.2d-%.2d %.2d:%.2d:%.2d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second());
}
