#pragma once

#include "DataSource.h"

#include <QString>

// Where the SQL of the store's two engines, SQLite in the program folder and PostgreSQL on a
// shared server, differs; the engine is the data source's. Every other statement of the
// program is written once for both.
namespace StoreDialect
{

// Orders by a text column byte by byte, as SQLite compares texts; the server would use the
// collation of its database otherwise.
QString inByteOrder(const QString &column);

// The order in which the rows of a list table (one column, "items") were added: SQLite's row
// ids; the server's tables have a position column after the items for it.
QString listOrder();
QString listOrder(const DataSource::Entry &store);

} // namespace StoreDialect
