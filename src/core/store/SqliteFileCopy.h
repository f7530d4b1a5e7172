#pragma once

#include <QString>

struct sqlite3;

// A byte copy of the main file of an open SQLite connection, read through the connection's own
// file: opening and closing the file a second time would drop every lock the process holds on
// it, the connection's among them.
namespace SqliteFileCopy
{

// The target is made new, its user's alone, and is on the disk when this returns true.
bool copy(sqlite3 *connection, const QString &target);

} // namespace SqliteFileCopy
