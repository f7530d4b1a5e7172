#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The ten texts of the receipt about to be drawn.
struct PrintTexts {
    QString date;
    QString number;
    QString payer;
    QString item;
    QString method;
    QString capitals;
    QString amount;
    QString unit;
    QString payee;
    QString remark;

    // The date as the receipt prints it: 2016年05月20日.
    static QString formatDate(const QDate &date);
    // The texts of a ledger row (columns 1-9); the date comes from the first ten characters of
    // the stored date text, as they stand.
    static PrintTexts fromLedgerRow(const QStringList &columns);
};
