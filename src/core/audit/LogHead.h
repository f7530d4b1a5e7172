#pragma once

#include "core/store/DataSource.h"

#include <QString>

#include <optional>

// How many rows a ledger file's log held and the hash of its newest, kept in the per-user
// configuration, where an editor of the ledger does not reach it: a log cut short afterwards
// ("记录比 2026-12-13 10:00 时少了 3 条") is seen at the next check. A server keeps its own.
struct LogHead {
    qint64 rows = 0;
    QString firstHash; // a log replaced whole starts with another row
    QString lastHash;
    QString at; // when its newest row was written, as the log writes times

    // The head last remembered for the ledger file; nothing when none was.
    static std::optional<LogHead> remembered(const DataSource::Entry &store);
    // The head of the file's log as it is now, remembered. False when it could not be.
    static bool rememberNow(const DataSource::Entry &store);
};
