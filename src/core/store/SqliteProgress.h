#pragma once

#include "core/base/WorkProgress.h"

#include <QVariant>

struct sqlite3;

// While it lives, a long statement on an SQLite connection tells the progress every so many
// steps of SQLite's machine, and a cancel interrupts the statement.
class SqliteProgress
{
public:
    SqliteProgress(const QVariant &nativeHandle, WorkProgress &progress);
    ~SqliteProgress();
    SqliteProgress(const SqliteProgress &) = delete;
    SqliteProgress &operator=(const SqliteProgress &) = delete;

private:
    sqlite3 *m_handle = nullptr;
};
