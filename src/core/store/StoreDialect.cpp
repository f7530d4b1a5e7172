/*
 * Chooses the SQL that differs between the engines from the current data source's entry or from a
 * given one.
 */
#include "StoreDialect.h"

#include "DataSource.h"

namespace StoreDialect
{

QString inByteOrder(const QString &column)
{
    return DataSource::current().isServer() ? column + QStringLiteral(" collate \"C\"") : column;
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
