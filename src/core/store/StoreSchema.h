#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "DataSource.h"

// The nine tables of the store. Every reader takes result columns by position, so the column
// order of each table is part of the file format.
namespace StoreSchema
{

struct Column {
    const char *name;
    const char *definition;
};

// The store's two engines: SQLite in the program folder, PostgreSQL on a shared server.
enum class Engine { Embedded, Server };

struct Table {
    const char *name;
    QList<Column> columns;

    QString createStatement(Engine engine) const;
};

// A table's name as every statement writes it.
QString identifier(const char *name);
// A column's type in the engine's spelling.
QString typeOf(const char *definition, Engine engine);

const QList<Table> &tables();
// The operation log, beside the nine tables: one row per action on the ledger, chained by a
// keyed hash (see OperationLog).
const Table &logTable();

// The receipt number a new store starts counting from, and its custom paper size in mm.
inline const QString FirstReceiptNumber = QStringLiteral("0000001");
inline const QString CustomPaperWidth = QStringLiteral("192");
inline const QString CustomPaperHeight = QStringLiteral("105");

enum class CreateResult { Created, AlreadyThere, Failed };

// Makes a new store at the path when no file of that name exists, or only an empty file or a
// database without tables: the tables, their indexes and the settings row with id 1. The store
// is built under another name and moved into place when complete. Any other file, and a link
// (even one whose target is missing), is never touched.
CreateResult createStoreIfMissing(const QString &path);

// Makes the tables, indexes and settings row of a new store in a server database without
// tables, in one transaction; gives one with tables the indexes and operation log of a new one.
CreateResult createServerStoreIfMissing(const DataSource::Entry &server);

// Gives a store made by an earlier version the indexes and the operation log of a new one. False
// when the file is no store or cannot be written; nothing else changes.
bool addMissingTables(const QString &path);

} // namespace StoreSchema
