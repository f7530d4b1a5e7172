#pragma once

#include "core/lists/ListComparison.h"
#include "core/store/StoreConnection.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

// Has the store sort the ledger's rows the way the list compares their shown texts: by the
// leading integer or decimal, the date as year, month and day, or the text's GBK bytes; rows
// that compare equal by id. A row the list shows with changed texts sorts by those texts.
// SQLite computes the keys with functions of the program added to the connection
// (ledger_key, ledger_listed); the server with expressions of its own.
class LedgerSortKeys
{
public:
    LedgerSortKeys(int column, ListComparison::Kind kind, const QHash<qint64, QStringList> &shown,
                   std::vector<qint64> listedIds);

    // The ids of the listed rows in the order of the column; nothing when the store could not
    // sort them. Receipts no longer stored are left out.
    std::optional<std::vector<qint64>> sortedIds(bool ascending) const;

    QString shownText(qint64 id, const QVariant &stored) const;
    ListComparison::Kind kind() const { return m_kind; }
    bool isListed(qint64 id) const;

private:
    bool addTo(StoreConnection &store) const;
    bool everyIdBetween() const;
    BoundStatement fileStatement(bool ascending) const;
    BoundStatement serverStatement(bool ascending, const QString &textKey) const;

    int m_column;
    ListComparison::Kind m_kind;
    const QHash<qint64, QStringList> &m_shown;
    std::vector<qint64> m_listedIds; // in ascending order
};
