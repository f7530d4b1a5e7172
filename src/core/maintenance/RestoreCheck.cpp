/*
 * Examines a file offered for a restore without writing to it: each look opens its own read-only
 * connection with SQLite's busy timeout, so a locked file is waited for before it is reported
 * busy. check runs the tests cheapest first: the name, then whether SQLite can read the file at
 * all, then whether every column the schema declares for the embedded engine is there with a
 * fitting type, then the settings row. loss and logVerdict compare the chosen file with the live
 * ledger: the first by attaching it beside the live ledger, the second by checking its log with
 * the live ledger's key.
 */
#include "RestoreCheck.h"

#include "core/audit/LogKey.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreFile.h"
#include "core/store/StoreSchema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>

namespace
{

// The files SQLite and this program keep beside a ledger while they work on it.
const QStringList WorkFileSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm"),     QStringLiteral(".restoring"),
                                      QStringLiteral(".fresh"),   QStringLiteral(".part")};

bool sameFile(const QString &a, const QString &b)
{
    std::error_code error;
    // Two tests: the lower-cased absolute paths, which also match a work file that does not exist
    // yet, and std::filesystem::equivalent, which follows links; its error_code form does not
    // throw and gives false when either file is missing.
    return QFileInfo(a).absoluteFilePath().toLower() == QFileInfo(b).absoluteFilePath().toLower() ||
           std::filesystem::equivalent(QFile::encodeName(a).toStdString(),
                                       QFile::encodeName(b).toStdString(), error);
}

QString readOnlyOptions()
{
    return QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
        .arg(DataSource::busyTimeoutMs());
}

// A query on a read-only connection of its own to one file.
template <typename Work> bool withFile(const QString &path, Work work)
{
    // The work's result is what withFile returns.
    return StoreFile::withConnection(path, readOnlyOptions(), [&work](QSqlDatabase &db) {
        QSqlQuery query(db);
        return work(query);
    });
}

struct StoredColumn {
    QString type;
    bool key = false;
};

// The columns a table of the file has, by their names in lower case.
QHash<QString, StoredColumn> columnsOf(QSqlQuery &query, const char *table)
{
    QHash<QString, StoredColumn> columns;
    // Names are lower-cased here so that fit can look them up whatever case the file spells them
    // in. When the query fails the hash stays empty, and every column of that table then reads as
    // missing.
    query.prepare(QStringLiteral("select lower(name), type, pk from pragma_table_info(?)"));
    query.addBindValue(QLatin1String(table));
    if (query.exec()) {
        while (query.next())
            columns.insert(query.value(0).toString(),
                           {query.value(1).toString(), query.value(2).toInt() != 0});
    }
    return columns;
}

// SQLite's type affinity of a declared column type.
QChar affinity(const QString &declared)
{
    // The rules are tested in SQLite's own order, so the first match wins: "BIGINT" gives I,
    // "VARCHAR(20)" gives T, and "FLOATING POINT" gives I, because it contains "INT" before "FLOA"
    // is looked for.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return QLatin1Char('I');
    for (const char *text : {"CHAR", "CLOB", "TEXT"}) {
        if (type.contains(QLatin1String(text)))
            return QLatin1Char('T');
    }
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return QLatin1Char('B');
    for (const char *real : {"REAL", "FLOA", "DOUB"}) {
        if (type.contains(QLatin1String(real)))
            return QLatin1Char('R');
    }
    return QLatin1Char('N');
}

enum class ColumnFit { Fits, Missing, OtherType };

// A column as this program makes it: a key is SQLite's own row id, any other column has the
// affinity of the type the program declares.
ColumnFit fit(const QHash<QString, StoredColumn> &present, const StoreSchema::Column &column)
{
    // The key is lower-cased to match the names columnsOf stores.
    const QString wanted = StoreSchema::typeOf(column.definition, StoreSchema::Engine::Embedded);
    const auto found = present.constFind(QLatin1String(column.name).toString().toLower());
    if (found == present.constEnd())
        return ColumnFit::Missing;
    // A primary key must be the row id alias: a key column declared exactly "integer". An "int"
    // key, or an integer column that is not the key, counts as another type.
    if (wanted.contains(QLatin1String("primary key")))
        return found->key && found->type.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0
                   ? ColumnFit::Fits
                   : ColumnFit::OtherType;
    // Only the first word of the program's type is compared, so "double precision" is taken as
    // "double" and gives R.
    return affinity(found->type) == affinity(wanted.section(QLatin1Char(' '), 0, 0))
               ? ColumnFit::Fits
               : ColumnFit::OtherType;
}

std::optional<ColumnFit> ledgerFit(QSqlQuery &query)
{
    ColumnFit worst = ColumnFit::Fits;
    for (const StoreSchema::Table &table : StoreSchema::tables()) {
        const QHash<QString, StoredColumn> present = columnsOf(query, table.name);
        for (const StoreSchema::Column &column : table.columns) {
            // A column with no type on the embedded engine is not looked for in the file.
            if (StoreSchema::typeOf(column.definition, StoreSchema::Engine::Embedded).isEmpty())
                continue;
            const ColumnFit columnFit = fit(present, column);
            // A missing column ends the scan at once, while another type is only remembered, so a
            // later missing column still wins over an earlier type mismatch.
            if (columnFit == ColumnFit::Missing)
                return ColumnFit::Missing;
            if (columnFit == ColumnFit::OtherType)
                worst = ColumnFit::OtherType;
        }
    }
    return worst;
}

std::optional<ColumnFit> ledgerFitOf(const QString &path)
{
    std::optional<ColumnFit> found;
    // found is set only when the connection runs the work; otherwise the result stays empty, which
    // callers treat like a missing column.
    withFile(path, [&found](QSqlQuery &query) {
        found = ledgerFit(query);
        return true;
    });
    return found;
}

// Whether the file can be read at all; busy when another program holds it locked.
RestoreCheck::Source readable(const QString &path)
{
    // Not a ledger unless the query proves otherwise: a file that is not an SQLite database fails
    // the read of sqlite_master without being busy.
    RestoreCheck::Source source = RestoreCheck::Source::NotALedger;
    withFile(path, [&source](QSqlQuery &query) {
        if (query.exec(QStringLiteral("select count(*) from sqlite_master")))
            source = RestoreCheck::Source::Usable;
        else if (isBusyError(query.lastError()))
            source = RestoreCheck::Source::Busy;
        return true;
    });
    return source;
}

// The settings row that holds the next receipt number.
bool hasSettingsRow(const QString &path)
{
    return withFile(path, [](QSqlQuery &query) {
        // True only for exactly one row with id 1; the query fails, and so gives false, when the
        // file has no USER_SET table.
        return query.exec(QStringLiteral("select count(*) from USER_SET where id = 1")) &&
               query.next() && query.value(0).toLongLong() == 1;
    });
}

bool hasLog(const QString &path)
{
    return withFile(path, [](QSqlQuery &query) {
        // True whenever the table can be counted, even with no rows; only the table's presence
        // matters.
        return query.exec(QStringLiteral("select count(*) from OperationLog")) && query.next();
    });
}

} // namespace

namespace RestoreCheck
{

bool namesLedgerOrItsWorkFile(const QString &livePath, const QString &path)
{
    if (sameFile(livePath, path))
        return true;
    // A work file is matched as the ledger's path plus a suffix, so a journal or a prepared
    // restore of this ledger is refused even before it exists.
    for (const QString &suffix : WorkFileSuffixes) {
        if (sameFile(livePath + suffix, path))
            return true;
    }
    // A backup's part file, wherever it is being written.
    return QFileInfo(path).fileName().endsWith(QLatin1String(".part"), Qt::CaseInsensitive);
}

bool isLedger(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Another column type still counts as a ledger here; only a missing column does not.
    const std::optional<ColumnFit> found = ledgerFitOf(path);
    return found && *found != ColumnFit::Missing;
}

Source check(const QString &livePath, const QString &chosen)
{
    // Tested before anything opens the file, so the live ledger or its work files are never
    // offered to the checks below.
    if (namesLedgerOrItsWorkFile(livePath, chosen))
        return Source::LiveLedgerItself;
    if (!QFileInfo(chosen).isFile())
        return Source::NotALedger;
    if (const Source opened = readable(chosen); opened != Source::Usable)
        return opened;
    const std::optional<ColumnFit> found = ledgerFitOf(chosen);
    if (!found || *found == ColumnFit::Missing)
        return Source::NotALedger;
    if (*found == ColumnFit::OtherType)
        return Source::OtherColumnTypes;
    // With every column in place, a file without the settings row still cannot give the next
    // receipt number, so it is not a ledger.
    return hasSettingsRow(chosen) ? Source::Usable : Source::NotALedger;
}

bool hasUsers(const QString &path)
{
    return withFile(path, [](QSqlQuery &query) {
        return query.exec(QStringLiteral("select count(*) from \"USER\"")) && query.next() &&
               query.value(0).toLongLong() > 0;
    });
}

std::optional<Loss> loss(const QString &livePath, const QString &chosen)
{
    std::optional<Loss> found;
    withFile(livePath, [&](QSqlQuery &query) {
        // The chosen file is attached to a connection on the live ledger, so both are compared by
        // one query; if attaching fails, the result stays empty.
        query.prepare(QStringLiteral("attach database ? as chosen"));
        query.addBindValue(chosen);
        if (!query.exec())
            return false;
        // The subquery leaves out null numbers because a null in a NOT IN list makes the test null
        // for every row, and no receipt would then be counted. With nothing lost the count is 0
        // and the numbers and date are empty; left(10) keeps the date's "yyyy-MM-dd" part.
        if (query.exec(
                QStringLiteral("select count(*), min(NO), max(NO), max(Ndate)"
                               " from main.NewReceipt where NO not in"
                               " (select NO from chosen.NewReceipt where NO is not null)")) &&
            query.next())
            found = Loss{query.value(0).toLongLong(), query.value(1).toString(),
                         query.value(2).toString(), query.value(3).toString().left(10)};
        // The statement is finished first because SQLite refuses to detach a database while a
        // statement on it is still open.
        query.finish();
        query.exec(QStringLiteral("detach database chosen"));
        return true;
    });
    return found;
}

std::optional<LogChain::Verdict> logVerdict(const QString &livePath, const QString &chosen)
{
    const DataSource::Entry live = DataSource::storeFile(livePath);
    // No verdict when the chosen file has no OperationLog table or the live ledger has no key
    // file.
    if (!hasLog(chosen) || !QFileInfo::exists(LogKey::pathFor(live)))
        return std::nullopt;
    const std::optional<QByteArray> key = LogKey::forStore(live, false);
    if (!key)
        return std::nullopt;
    return LogChain::verifyWithKey(DataSource::storeFile(chosen), *key);
}

} // namespace RestoreCheck
