#pragma once

#include "core/receipts/Money.h"
#include "core/store/StoreConnection.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The amounts of one calendar month, or of every receipt, summed by item or by payer. Voided
// receipts are cancelled and count nothing, as in the ledger's summary.
class MonthlyStatistics
{
public:
    enum class Grouping { ByItem, ByCustomer };
    struct Group {
        QString value;
        QString subtotal; // "%.2f"
    };
    struct Result {
        std::vector<Group> groups;
        Money::Fen total = 0; // the sum of the subtotals
    };

    // No month: every receipt.
    MonthlyStatistics(Grouping grouping, std::optional<QDate> month);

    static QString groupHeading(Grouping grouping);
    QString periodLabel() const;
    static QString totalsLine(const QString &periodLabel, Money::Fen total);

    // The groups in the order the store returns them; nothing when the store cannot be read.
    std::optional<Result> run() const;
    // The receipts of one group: whole NewReceipt rows.
    BoundStatement detailStatement(const QString &groupValue) const;

private:
    const char *groupColumn() const;
    QString monthCondition() const;
    QVariantList monthValues() const;

    Grouping m_grouping;
    std::optional<QDate> m_month;
};
