#pragma once

#include "reports/ListComparison.h"

#include <QHash>
#include <QStringList>

#include <vector>

class StoreConnection;

// Lets an SQLite store sort the ledger's rows the way the list compares their shown texts:
//   ledger_key(id, value) is the key of one cell of the sorted column: the leading integer or
//     decimal, the date as year, month and day, or the text's GBK bytes, whose byte order
//     SQLite keeps when it compares them;
//   ledger_listed(id) tells whether the receipt is one of the list's rows.
// A row the list shows with changed texts sorts by those texts. The functions stay with the
// connection they were added to, which must close before this object goes.
class LedgerSortKeys
{
public:
    LedgerSortKeys(int column, ListComparison::Kind kind, const QHash<qint64, QStringList> &shown,
                   std::vector<qint64> listedIds);

    // False when the store is not SQLite or refused the functions.
    bool addTo(StoreConnection &store) const;

    QString shownText(qint64 id, const QVariant &stored) const;
    ListComparison::Kind kind() const { return m_kind; }
    bool isListed(qint64 id) const;

private:
    int m_column;
    ListComparison::Kind m_kind;
    const QHash<qint64, QStringList> &m_shown;
    std::vector<qint64> m_listedIds; // in ascending order
};
