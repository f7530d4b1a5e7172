#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <QTime>

// A receipt's nine fields in ledger column order 1-9, the amount in fen.
struct Receipt {
    QString number;
    QString dateTime; // yyyy-mm-dd hh:mm:ss
    QString payer;
    QString items;
    QString payModule;
    Money::Fen amount = 0;
    QString company;
    QString payee;
    QString remark;

    // The fields as the ledger shows them.
    QStringList texts() const;
};

namespace ReceiptStatus
{
// Stored in standby1.
inline const QString NormalValue = QStringLiteral("");
inline const QString VoidedValue = QStringLiteral("0");
// Shown in the ledger's status column.
inline const QString NormalText = QStringLiteral("正常");
inline const QString VoidedText = QStringLiteral("作废");
// The status column's text for a stored status; empty for a value the program does not write.
QString shownText(const QString &stored);
} // namespace ReceiptStatus

// The receipt number that follows a saved one: the saved number read as an integer, plus one,
// with at least seven digits ("0000123" gives "0000124"; "ABC" gives "0000001"). A number too
// long for a 64-bit integer gives its leading digits plus one, all of them kept.
QString nextReceiptNumber(const QString &savedNumber);

// A receipt number as typed, read as the store keeps it: full-width digits and letters from a
// Chinese input method folded to their plain forms ("００００００２" is "0000002").
QString typedReceiptNumber(const QString &typed);

// Whichever of two receipt numbers counts further by its leading digits ("0000021" against
// "0000005"); the first on a tie.
QString furtherNumber(const QString &first, const QString &second);

// The stored date of a receipt: the picker's date with the clock's time.
QString receiptDateTime(const QDate &date, const QTime &time);
