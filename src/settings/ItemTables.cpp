/*
 * Reads the entries of one of the five form lists, taking the first column of each row of that
 * table.
 */
#include "ItemTables.h"

#include "data/StoreConnection.h"

namespace ItemTables
{

std::optional<QStringList> readItems(const QString &table)
{
    const QStringList known = {ReceiptItems, Payers, Payees, PayModules, Companies};
    // Only the five known names are accepted, because the table name is put into the statement
    // text and cannot be bound as a parameter.
    if (!known.contains(table))
        return std::nullopt;
    StoreConnection store;
    if (!store.isOpen())
        return std::nullopt;
    StoreCursor cursor = store.query(QStringLiteral("select * from %1").arg(table));
    if (!cursor.isValid())
        return std::nullopt;
    QStringList items;
    while (cursor.next())
        items << cursor.text(0);
    return items;
}

} // namespace ItemTables
