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

    bool intact() const { return firstBroken.isEmpty(); }
    // "记录完整", or the first row that does not fit.
    QString text() const;
};

// Checks every row of the store's log, oldest first. Nothing when the log or its key cannot be
// read.
std::optional<Verdict> verify(const DataSource::Entry &store = DataSource::current());
// The same with a key given: the log of a copy checked with the key of the ledger it came from.
std::optional<Verdict> verifyWithKey(const DataSource::Entry &store, const QByteArray &key);

} // namespace LogChain
