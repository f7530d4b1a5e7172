/*
 * Chooses SQL fragments by the current entry's engine: byte-order collation and the column that
 * gives the list order differ between server and embedded stores.
 */
#include "StoreDialect.h"

#include "DataSource.h"

namespace StoreDialect
{

bool onServer()
{
    return DataSource::current().isServer();
}

QString inByteOrder(const QString &column)
{
    return onServer() ? column + QStringLiteral(" collate \"C\"") : column;
}

QString listOrder()
{
    return listOrder(DataSource::current());
}

QString listOrder(const DataSource::Entry &store)
{
    return store.isServer() ? QStringLiteral("position") : QStringLiteral("rowid");
}

} // namespace StoreDialect
