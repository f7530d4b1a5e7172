#pragma once

#include "DataSource.h"
#include "core/base/WorkProgress.h"

#include <QList>
#include <QString>

#include <optional>

// Copies a whole ledger from one store to another, the two engines in either direction: every
// row of every table and of the operation log, receipts, users and log rows with their ids, list
// tables in their order. The target
// must hold no receipt; its other rows (a new store's settings row) are replaced. All of it is
// read as one snapshot of the source and written in one transaction, or nothing.
namespace StoreCopy
{

struct TableCount {
    QString table;
    int rows = 0;
};

// The rows copied, table by table; nothing when a store could not be read or written, or the
// target holds receipts (then `error` says so).
// The progress counts rows of every table; a cancelled copy writes nothing.
std::optional<QList<TableCount>> copy(const DataSource::Entry &from, const DataSource::Entry &to,
                                      QString *error,
                                      WorkProgress &progress = WorkProgress::unwatched());

} // namespace StoreCopy
