#pragma once

#include "core/store/DataSource.h"

#include <QString>

#include <optional>

class StoreConnection;

// How many rows a ledger file's log held and the hash of its newest, kept in the per-user
// configuration, where an editor of the ledger does not reach it: a log cut short afterwards
// ("记录比 2026-12-13 10:00 时少了 3 条") is seen at the next check. A server keeps its own.
struct LogHead {
    qint64 rows = 0;
    QString firstHash; // a log replaced whole starts with another row
    QString lastHash;
    QString at; // when its newest row was written, as the log writes times

    // What the log of the connection's ledger file lacks against the head remembered for it.
    struct Findings {
        qint64 rowsMissing = 0; // its newest rows removed
        bool endReplaced = false;
        QString fullAt; // when it last held them

        bool any() const { return rowsMissing > 0 || endReplaced; }
    };
    // Nothing found when no head was remembered or the ledger was restored or begun afresh
    // since; nothing at all when the store could not be read.
    static std::optional<Findings> compare(StoreConnection &store);

    // The head last remembered for the ledger file; nothing when none was.
    static std::optional<LogHead> remembered(const DataSource::Entry &store);
    // Remembers where the file's log ends now, unless it no longer holds what was remembered
    // (that stays to be found). False when it could not be read or written.
    static bool rememberNow(const DataSource::Entry &store);
};
