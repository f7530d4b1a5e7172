#pragma once

#include "core/store/DataSource.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The secret key of the operation log's hash chain, kept outside the ledger: for a store file
// in "ZVPrintData 记录密钥.key" beside it, for a server in the user's configuration folder
// ("记录密钥 host-port-database.key"). Every machine that writes to one shared ledger needs the
// same key: the first to write makes it, the others get a copy of its file. While a store's log
// has rows and its key cannot be read, changes are refused.
namespace LogKey
{

QString pathFor(const DataSource::Entry &store);

// The key of the store; a new one is made and kept when `mayCreate` (the log is empty) and
// there is none yet. Nothing, with a message, when there is none or it cannot be read.
std::optional<QByteArray> forStore(const DataSource::Entry &store, bool mayCreate);

// The key kept for the store, if there is one that can be read; nothing said otherwise.
std::optional<QByteArray> existing(const DataSource::Entry &store);

// Gives the store `to` the key of the store `from`, when `to` has none, so that the log rows
// copied between them still fit their chain. False when it cannot be written.
bool share(const DataSource::Entry &from, const DataSource::Entry &to);

enum class NewKey { Made, KeyThere, Failed };
// A new key for a store whose key is lost for good, so that its changes can be recorded again;
// rows written before it no longer fit the chain. A key that can be read is never replaced.
NewKey makeNew(const DataSource::Entry &store);

} // namespace LogKey
