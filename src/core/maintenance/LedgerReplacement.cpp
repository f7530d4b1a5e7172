#include "LedgerReplacement.h"

#include "core/audit/OperationLog.h"
#include "core/receipts/NumberRanges.h"
#include "core/receipts/Receipt.h"
#include "core/store/SqliteFileCopy.h"
#include "core/store/SqliteProgress.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace
{

const QString Replaced = QStringLiteral("main");
const QString Replacement = QStringLiteral("replacement");

// Beside the ledger, named for the moment it was replaced; a second replacement within the same
// second gets a name of its own.
QString keptPathFor(const QString &livePath)
{
    const QFileInfo live(livePath);
    const QString stem = live.completeBaseName() + QDateTime::currentDateTime().toString(
                                                       QStringLiteral(" 替换前 yyyy-MM-dd HHmmss"));
    QString name = stem + QStringLiteral(".") + live.suffix();
    for (int other = 2; live.dir().exists(name); ++other)
        name = stem + QStringLiteral(" (%1).").arg(other) + live.suffix();
    return live.dir().filePath(name);
}

// The column names two copies of a table share, quoted.
QStringList sharedColumns(StoreConnection &store, const char *table)
{
    QStringList shared;
    // Names are matched as SQL matches them, whatever their letter case.
    StoreCursor columns = store.query(
        QStringLiteral("select '\"' || name || '\"' from pragma_table_info(?, ?) where lower(name)"
                       " in (select lower(name) from pragma_table_info(?, ?))"),
        {QLatin1String(table), Replaced, QLatin1String(table), Replacement});
    while (columns.next())
        shared << columns.text(0);
    return shared;
}

bool replaceTable(StoreConnection &store, const char *table)
{
    const QString name = StoreSchema::identifier(table);
    const QString columns = sharedColumns(store, table).join(QStringLiteral(", "));
    return !columns.isEmpty() &&
           store.execute(QStringLiteral("delete from %1.%2").arg(Replaced, name)) &&
           store.execute(QStringLiteral("insert into %1.%2 (%3) select %3 from %4.%2")
                             .arg(Replaced, name, columns, Replacement));
}

bool replaceTables(StoreConnection &store, bool keepUsers)
{
    QList<const StoreSchema::Table *> tables;
    for (const StoreSchema::Table &table : StoreSchema::tables())
        tables << &table;
    tables << &StoreSchema::logTable();
    for (const StoreSchema::Table *table : tables) {
        if (keepUsers && qstrcmp(table->name, "USER") == 0)
            continue;
        if (!replaceTable(store, table->name))
            return false;
    }
    return true;
}

// The numbers of the receipts the live ledger holds and the replacement does not, in order.
std::optional<QStringList> movedNumbers(StoreConnection &store)
{
    return store.firstColumn(QStringLiteral("select NO from %1.NewReceipt where NO not in"
                                            " (select NO from %2.NewReceipt where NO is not null)"
                                            " order by length(NO), NO")
                                 .arg(Replaced, Replacement));
}

// The next number of one copy: its own, or the one after the highest number it holds when that
// is further on.
std::optional<QString> nextNumberOf(StoreConnection &store, const QString &schema)
{
    const std::optional<QStringList> stored =
        store.firstColumn(QStringLiteral("select NOSet from %1.USER_SET where id = 1").arg(schema));
    const std::optional<QStringList> highest = store.firstColumn(
        QStringLiteral("select NO from %1.NewReceipt order by cast(NO as integer) desc,"
                       " length(NO) desc limit 1")
            .arg(schema));
    if (!stored || !highest)
        return std::nullopt;
    const QString own = stored->value(0);
    return highest->isEmpty() ? own : furtherNumber(own, nextReceiptNumber(highest->first()));
}

// Never behind a number either copy gave or holds.
std::optional<QString> carriedNumber(StoreConnection &store)
{
    const std::optional<QString> replaced = nextNumberOf(store, Replaced);
    const std::optional<QString> replacement = nextNumberOf(store, Replacement);
    if (!replaced || !replacement)
        return std::nullopt;
    return furtherNumber(*replacement, *replaced);
}

bool setNextNumber(StoreConnection &store, const std::optional<QString> &next)
{
    return !next || next->isEmpty() ||
           store.execute(QStringLiteral("update USER_SET set NOSet = ? where id = 1"), {*next});
}

QString receiptCount(StoreConnection &store)
{
    const std::optional<QStringList> count =
        store.firstColumn(QStringLiteral("select count(*) from %1.NewReceipt").arg(Replaced));
    return count ? count->value(0) : QString();
}

// The journal mode of the live file: only a ledger whose file holds all it has can be copied
// byte by byte.
bool holdsAllInItsFile(StoreConnection &store)
{
    const std::optional<QStringList> mode =
        store.firstColumn(QStringLiteral("pragma journal_mode"));
    return mode && mode->value(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0;
}

} // namespace

namespace LedgerReplacement
{

Outcome replace(const Request &request, WorkProgress &progress)
{
    StoreConnection store(DataSource::storeFile(request.livePath));
    if (!store.isOpen() || !holdsAllInItsFile(store) ||
        !store.execute(QStringLiteral("attach database ? as %1").arg(Replacement),
                       {request.preparedPath}))
        return {};
    const SqliteProgress reports(store.nativeHandle(), progress);
    if (!store.writeTransaction())
        return {};
    const QString kept = keptPathFor(request.livePath);
    // A byte copy is consistent while the write lock keeps every writer out; it is on the disk
    // before anything is replaced.
    const QVariant handle = store.nativeHandle();
    if (!SqliteFileCopy::copy(*static_cast<sqlite3 *const *>(handle.constData()), kept))
        return {};
    const std::optional<QStringList> moved =
        request.fresh ? std::optional<QStringList>(QStringList()) : movedNumbers(store);
    const QString details = OperationLog::details(
        {{QStringLiteral("replaced"), QDir::toNativeSeparators(request.livePath)},
         {QStringLiteral("receipts"), receiptCount(store)},
         {QStringLiteral("from"), QDir::toNativeSeparators(request.source)},
         {QStringLiteral("kept"), QDir::toNativeSeparators(kept)},
         {QStringLiteral("moved"), moved ? NumberRanges::join(*moved) : QString()}});
    const std::optional<QString> next =
        request.fresh ? std::optional<QString>(QString()) : carriedNumber(store);
    const bool replaced =
        moved && next && replaceTables(store, request.keepUsers) && setNextNumber(store, next) &&
        OperationLog::append(store, request.userName,
                             {request.action, 0, QString(), QString(), details}) &&
        store.commit();
    if (!replaced) {
        QFile::remove(kept);
        return {};
    }
    return {true, kept};
}

} // namespace LedgerReplacement
