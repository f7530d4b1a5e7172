#pragma once

#include "core/store/DataSource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class StoreConnection;

// The operation log's hash chain. A row's hash is BLAKE2b-256 keyed with the log's key (LogKey)
// over the previous row's hash (hex; empty for the first row) followed by the row's fields from
// its id to fieldsAfter, each as "<UTF-8 length>:<UTF-8 bytes>,". Changing, inserting or
// deleting a row without the key breaks the chain at that row or the one after it.
namespace LogChain
{

// The columns a row's hash covers, in order ("id, loggedAt, …, fieldsAfter"): every column of the
// log but the hash, which follows them.
QString hashedColumns();

// The hash (hex) of a row with these fields after a row with `previousHash`.
QString linkHash(const QByteArray &key, const QString &previousHash, const QStringList &fields);

struct Verdict {
    qint64 rowsChecked = 0;
    // The first row that does not fit, its fields as stored; empty when every row fits.
    QStringList firstBroken;
    // The log's newest rows removed: how many, and when the log last held them.
    qint64 rowsMissing = 0;
    QString fullAt;
    // The log no longer ends as it did at `fullAt`: its newest rows were replaced.
    bool endReplaced = false;
    // Receipts the log does not account for, one sentence each (see LogReplay).
    QStringList ledgerDifferences;

    bool intact() const
    {
        return firstBroken.isEmpty() && rowsMissing == 0 && !endReplaced &&
               ledgerDifferences.isEmpty();
    }
    // "记录完整", or what does not fit, one finding a line.
    QString text() const;
};

// Checks every row of the store's log, oldest first, that the log still holds every row it held
// when last seen, and that the receipts agree with it. On a server that keeps the log, the
// server checks the chain with its own key. Nothing when the log or its key cannot be read.
std::optional<Verdict> verify(const DataSource::Entry &store = DataSource::current());
// The same with a key given: the log of a copy checked with the key of the ledger it came from.
// Only the chain is checked, as the machines keep it.
std::optional<Verdict> verifyWithKey(const DataSource::Entry &store, const QByteArray &key);
// The same, on a connection open already (inside its transaction).
std::optional<Verdict> verifyWithKeyOn(StoreConnection &store, const QByteArray &key);

} // namespace LogChain
