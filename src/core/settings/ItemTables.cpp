/*
 * Reads and writes the five item lists, one table per list with an items column. Each call opens
 * its own store connection. The table name comes from category() and is put into the statement
 * text, while the entry texts travel as bound values.
 */
#include "ItemTables.h"

#include "core/store/StoreConnection.h"
#include "core/store/StoreDialect.h"

namespace
{

// Opens a connection for a single statement; false when the connection does not open or the
// statement fails.
bool run(const QString &statement, const QVariantList &values)
{
    StoreConnection store;
    return store.isOpen() && store.execute(statement, values);
}

} // namespace

namespace ItemTables
{

const Category &category(List list)
{
    // Indexed by List, so this order must match the enum's; each entry pairs the table with the
    // name shown for it.
    static const std::array<Category, ListCount> categories = {{
        {QStringLiteral("NReceitems"), QStringLiteral("款项内容")},
        {QStringLiteral("RECEIVE_ITEMS"), QStringLiteral("缴款单位或个人")},
        {QStringLiteral("NPEOPLE"), QStringLiteral("收款人")},
        {QStringLiteral("PAY_MODULE_ITEMS"), QStringLiteral("收款方式")},
        {QStringLiteral("COMPANY_ITEMS"), QStringLiteral("收款单位")},
    }};
    // A list value of ListCount or beyond would index past the array.
    return categories[list];
}

std::optional<QStringList> readItems(List list)
{
    StoreConnection store;
    return store.firstColumn(QStringLiteral("select items from %1 order by %2")
                                 .arg(category(list).table, StoreDialect::listOrder()));
}

bool addItem(List list, const QString &text)
{
    return run(QStringLiteral("insert into %1 (items) values (?)").arg(category(list).table),
               {text});
}

bool changeItem(List list, const QString &oldText, const QString &newText)
{
    return run(QStringLiteral("update %1 set items = ? where items = ?").arg(category(list).table),
               {newText, oldText});
}

bool deleteItem(List list, const QString &text)
{
    return run(QStringLiteral("delete from %1 where items = ?").arg(category(list).table), {text});
}

} // namespace ItemTables
