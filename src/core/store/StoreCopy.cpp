/*
 * Copies a ledger by reading each table through a snapshot connection on the source and inserting
 * its rows into the target inside one transaction. copy() refuses a target that holds receipts,
 * counts every source row to size the progress, then clears each target table and lets copyTable()
 * stream the source rows into inserts of up to RowsPerStatement rows. One CopiedRows is shared by
 * all tables, so the progress runs once over the whole copy. Any failure or a false progress
 * returns before commit, leaving the target unchanged.
 */
#include "StoreCopy.h"

#include "StoreConnection.h"
#include "StoreDialect.h"
#include "StoreSchema.h"

namespace
{

// Rows written by one statement: well below both engines' limits on bound values.
constexpr int RowsPerStatement = 200;

// The columns both engines have: a server's list position is its own, given as rows are added.
QStringList copiedColumns(const StoreSchema::Table &table)
{
    // Leaves out columns with no embedded type: for a list table, "position" is dropped and only
    // "items" is copied.
    QStringList columns;
    for (const StoreSchema::Column &column : table.columns) {
        if (!StoreSchema::typeOf(column.definition, StoreSchema::Engine::Embedded).isEmpty())
            columns << QLatin1String(column.name);
    }
    return columns;
}

// Keyed tables by their keys, lists in the order their rows were added.
QString orderOf(const StoreSchema::Table &table, const DataSource::Entry &from)
{
    const StoreSchema::Column &first = table.columns.first();
    // A first column named "items" marks a list table, ordered by the source engine's rowid or
    // position.
    if (qstrcmp(first.name, "items") == 0)
        return StoreDialect::listOrder(from);
    // A text first column (table2's row1) gets no order; otherwise the first column is the key,
    // e.g. NewReceipt's id or USER_SET's id.
    return qstrcmp(first.definition, "text") == 0 ? QString() : QLatin1String(first.name);
}

bool insertRows(StoreConnection &target, const QString &table, const QStringList &columns,
                const QVariantList &values, int rows)
{
    // The last batch of a table may be empty, e.g. 400 rows leave none after two full batches.
    if (rows == 0)
        return true;
    // With three columns and two rows: "(?,?,?)" repeated gives "values (?,?,?),(?,?,?)", bound to
    // six values in row order.
    const QString row = QLatin1Char('(') +
                        QStringList(columns.size(), QStringLiteral("?")).join(',') +
                        QLatin1Char(')');
    return target.execute(QStringLiteral("insert into %1 (%2) values %3")
                              .arg(table, columns.join(','), QStringList(rows, row).join(',')),
                          values);
}

// Rows copied so far of how many, told to the progress after every statement.
struct CopiedRows {
    WorkProgress &progress;
    qint64 total = 0;
    qint64 done = 0;

    bool add(int rows)
    {
        done += rows;
        // A false return from the progress ends the copy before commit.
        return progress.advance(done, total);
    }
};

// The nine tables and the operation log, whose rows keep their ids and hashes.
QList<StoreSchema::Table> copiedTables()
{
    return StoreSchema::tables() + QList<StoreSchema::Table>{StoreSchema::logTable()};
}

std::optional<qint64> rowsToCopy(StoreConnection &source)
{
    qint64 rows = 0;
    for (const StoreSchema::Table &table : copiedTables()) {
        StoreCursor count = source.query(QStringLiteral("select count(*) from ") +
                                         StoreSchema::identifier(table.name));
        // A rejected count leaves the cursor invalid, so next() is false.
        if (!count.next())
            return std::nullopt;
        rows += count.integer(0);
    }
    return rows;
}

std::optional<int> copyTable(const StoreSchema::Table &table, StoreConnection &source,
                             const DataSource::Entry &from, StoreConnection &target,
                             CopiedRows &copiedRows)
{
    const QStringList columns = copiedColumns(table);
    const QString name = StoreSchema::identifier(table.name);
    const QString order = orderOf(table, from);
    StoreCursor rows =
        source.query(QStringLiteral("select %1 from %2%3")
                         .arg(columns.join(','), name,
                              order.isEmpty() ? QString() : QStringLiteral(" order by ") + order));
    if (!rows.isValid())
        return std::nullopt;
    int copied = 0;
    int pending = 0;
    QVariantList values;
    while (rows.next()) {
        for (int column = 0; column < columns.size(); ++column) {
            const QVariant value = rows.value(column);
            // A null of any type is bound as an untyped null.
            values << (value.isNull() ? QVariant() : value);
        }
        ++copied;
        // For 450 rows: two statements of 200 here, then the remaining 50 after the loop.
        if (++pending == RowsPerStatement) {
            if (!insertRows(target, name, columns, values, pending) || !copiedRows.add(pending))
                return std::nullopt;
            values.clear();
            pending = 0;
        }
    }
    if (!insertRows(target, name, columns, values, pending) || !copiedRows.add(pending))
        return std::nullopt;
    return copied;
}

} // namespace

namespace StoreCopy
{

std::optional<QList<TableCount>> copy(const DataSource::Entry &from, const DataSource::Entry &to,
                                      QString *error, WorkProgress &progress)
{
    StoreConnection source(from);
    StoreConnection target(to);
    // The snapshot keeps the counts taken by rowsToCopy() equal to the rows read later, whatever
    // others write meanwhile.
    if (!source.readSnapshot() || !target.transaction())
        return std::nullopt;
    const std::optional<QStringList> receipts =
        target.firstColumn(QStringLiteral("select count(*) from NewReceipt"));
    if (!receipts)
        return std::nullopt;
    // firstColumn() gives the count as text, so only an exact "0" passes.
    if (receipts->value(0) != QLatin1String("0")) {
        *error = QStringLiteral("目标数据库已有收据记录，不能复制。");
        return std::nullopt;
    }
    // The copied log goes in as it is; the server checks it and takes it over afterwards.
    if (to.isServer() &&
        !target.execute(QStringLiteral("select set_config('zhelvo.appending', 'on', true)")))
        return std::nullopt;
    // The total is taken once before any table is copied, so the progress can reach it only at the
    // end.
    const std::optional<qint64> total = rowsToCopy(source);
    if (!total)
        return std::nullopt;
    CopiedRows copiedRows{progress, *total};
    QList<TableCount> counts;
    for (const StoreSchema::Table &table : copiedTables()) {
        // Clearing first replaces rows the target already has, such as a new store's settings row
        // with id 1.
        if (!target.execute(QStringLiteral("delete from ") + StoreSchema::identifier(table.name)))
            return std::nullopt;
        const std::optional<int> copied = copyTable(table, source, from, target, copiedRows);
        if (!copied)
            return std::nullopt;
        counts << TableCount{QLatin1String(table.name), *copied};
    }
    // The server's keys go on after the highest key copied.
    if (to.isServer()) {
        const struct {
            const char *table;
            const char *key;
        } keys[] = {{"NewReceipt", "id"}, {"USER", "userid"}};
        for (const auto &key : keys) {
            const QString name = StoreSchema::identifier(key.table);
            // With false as the third argument, the next key is exactly the value set: a highest
            // id of 57 gives 58, an empty table gives 1.
            if (!target.execute(QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'),"
                                               " coalesce((select max(%2) from %1), 0) + 1, false)")
                                    .arg(name, QLatin1String(key.key))))
                return std::nullopt;
        }
    }
    if (!target.commit())
        return std::nullopt;
    return counts;
}

} // namespace StoreCopy
