#include "StoreMaintenance.h"

#include "core/audit/OperationLog.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreCopy.h"
#include "core/store/StoreFile.h"
#include "core/store/StoreSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>

#include <sqlite3.h>

#include <filesystem>

namespace
{

// A query on a connection of its own to one file.
template <typename Work> bool withFile(const QString &path, const QString &options, Work work)
{
    return StoreFile::withConnection(path, options, [&work](QSqlDatabase &db) {
        QSqlQuery query(db);
        return work(query);
    });
}

// The columns a table of the file has, by their names in lower case.
QStringList columnsOf(QSqlQuery &query, const char *table)
{
    QStringList columns;
    query.prepare(QStringLiteral("select lower(name) from pragma_table_info(?)"));
    query.addBindValue(QLatin1String(table));
    if (query.exec()) {
        while (query.next())
            columns << query.value(0).toString();
    }
    return columns;
}

// Every table and column this program reads is there; indexes may be missing.
bool isLedger(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return withFile(path, QStringLiteral("QSQLITE_OPEN_READONLY"), [](QSqlQuery &query) {
        for (const StoreSchema::Table &table : StoreSchema::tables()) {
            const QStringList present = columnsOf(query, table.name);
            for (const StoreSchema::Column &column : table.columns) {
                const bool stored =
                    !StoreSchema::typeOf(column.definition, StoreSchema::Engine::Embedded)
                         .isEmpty();
                if (stored && !present.contains(QLatin1String(column.name).toString().toLower()))
                    return false;
            }
        }
        return true;
    });
}

// Tells the progress every so many steps of SQLite's machine; a cancel interrupts the statement.
int reportProgress(void *progress)
{
    return static_cast<WorkProgress *>(progress)->advance(0, 0) ? 0 : 1;
}

constexpr int StepsBetweenReports = 100000;

// A consistent copy of a ledger into a file that does not exist yet.
bool copyLedger(const QString &source, const QString &target,
                WorkProgress &progress = WorkProgress::unwatched())
{
    QFile::remove(target);
    const bool copied =
        isLedger(source) &&
        StoreFile::withConnection(
            source, QStringLiteral("QSQLITE_OPEN_READONLY"), [&](QSqlDatabase &db) {
                const QVariant native = db.driver()->handle();
                sqlite3 *handle = *static_cast<sqlite3 *const *>(native.constData());
                sqlite3_progress_handler(handle, StepsBetweenReports, reportProgress, &progress);
                QSqlQuery query(db);
                query.prepare(QStringLiteral("vacuum into ?"));
                query.addBindValue(target);
                const bool done = query.exec();
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
                return done;
            });
    if (!copied)
        QFile::remove(target);
    return copied;
}

// Replaces the target by the file in one step.
bool replaceWith(const QString &file, const QString &target)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    return !error;
}

// The desktop's trash can take a file when its folder can be made in the user's data folder;
// otherwise a trash would be made in odd places (the ledger's own folder among them).
bool trashAvailable()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return !data.isEmpty() && QDir().mkpath(QDir(data).filePath(QStringLiteral("Trash/files")));
}

// A copy of the ledger about to be replaced, in the trash or, without one, beside the ledger.
StoreMaintenance::Kept keepReplaced(const QString &livePath)
{
    if (!QFileInfo::exists(livePath))
        return {};
    const QFileInfo live(livePath);
    const QString kept = live.dir().filePath(
        live.completeBaseName() +
        QDateTime::currentDateTime().toString(QStringLiteral(" 替换前 yyyy-MM-dd HHmmss")) +
        QStringLiteral(".") + live.suffix());
    if (!copyLedger(livePath, kept) && !QFile::copy(livePath, kept))
        return {};
    QString trashed;
    if (trashAvailable() && QFile::moveToTrash(kept, &trashed))
        return {trashed, true};
    return {kept, false};
}

StoreMaintenance::Outcome putInPlace(const QString &prepared, const QString &livePath)
{
    StoreMaintenance::Outcome outcome;
    outcome.kept = keepReplaced(livePath);
    if (QFileInfo::exists(livePath) && outcome.kept.path.isEmpty()) {
        QFile::remove(prepared);
        return outcome; // the old ledger could not be kept: it stays in place
    }
    outcome.done = replaceWith(prepared, livePath);
    if (!outcome.done)
        QFile::remove(prepared);
    return outcome;
}

// The users of the live ledger, with their rights and password hashes, in place of the
// prepared ledger's own: a new ledger never opens the program to anyone.
bool takeUsers(const QString &livePath, const QString &prepared)
{
    return withFile(prepared, QString(), [&livePath](QSqlQuery &query) {
        query.prepare(QStringLiteral("attach database ? as live"));
        query.addBindValue(livePath);
        if (!query.exec())
            return false;
        const bool copied =
            query.exec(QStringLiteral("begin")) &&
            query.exec(QStringLiteral("delete from main.\"USER\"")) &&
            query.exec(QStringLiteral("insert into main.\"USER\" (userId, userName, power, code)"
                                      " select userId, userName, power, code"
                                      " from live.\"USER\" order by userId")) &&
            query.exec(QStringLiteral("commit"));
        if (!copied)
            query.exec(QStringLiteral("rollback"));
        query.exec(QStringLiteral("detach database live"));
        return copied;
    });
}

// The log's row of a ledger that replaces the live one, written into the one that stays before
// it is put in place: what it replaced, with how many receipts, and where it came from.
bool recordReplacement(const QString &prepared, const QString &livePath, const QString &userName,
                       const QString &action, const QString &source)
{
    std::optional<QStringList> replacedCount;
    if (QFileInfo::exists(livePath)) {
        StoreConnection live(DataSource::storeFile(livePath));
        replacedCount = live.firstColumn(QStringLiteral("select count(*) from NewReceipt"));
    }
    const QString details = OperationLog::details(
        {{QStringLiteral("replaced"), QDir::toNativeSeparators(livePath)},
         {QStringLiteral("receipts"), replacedCount ? replacedCount->value(0) : QStringLiteral("")},
         {QStringLiteral("from"), QDir::toNativeSeparators(source)}});
    if (!StoreSchema::addMissingTables(prepared))
        return false;
    StoreConnection store(DataSource::storeFile(prepared));
    return OperationLog::beginRecorded(store) &&
           OperationLog::append(store, userName, {action, 0, QString(), QString(), details}) &&
           store.commit();
}

} // namespace

namespace StoreMaintenance
{

QString suggestedBackupName(const QDate &day)
{
    return QStringLiteral("%1-%2-%3Quorim数据库备份.zvd")
        .arg(day.year())
        .arg(day.month())
        .arg(day.day());
}

bool backup(const QString &livePath, const QString &target)
{
    const QString partial = target + QStringLiteral(".part");
    return copyLedger(livePath, partial) && replaceWith(partial, target);
}

bool backupServer(const DataSource::Entry &server, const QString &target)
{
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QString refused;
    const bool copied =
        StoreSchema::createStoreIfMissing(partial) == StoreSchema::CreateResult::Created &&
        StoreCopy::copy(server, DataSource::storeFile(partial), &refused) &&
        replaceWith(partial, target);
    if (!copied)
        QFile::remove(partial);
    return copied;
}

bool namesLiveLedger(const QString &livePath, const QString &path)
{
    std::error_code error;
    return QFileInfo(path).absoluteFilePath().toLower() ==
               QFileInfo(livePath).absoluteFilePath().toLower() ||
           std::filesystem::equivalent(QFile::encodeName(path).toStdString(),
                                       QFile::encodeName(livePath).toStdString(), error);
}

RestoreSource checkRestoreSource(const QString &livePath, const QString &chosen)
{
    if (namesLiveLedger(livePath, chosen))
        return RestoreSource::LiveLedgerItself;
    return isLedger(chosen) ? RestoreSource::Usable : RestoreSource::NotALedger;
}

Outcome restore(const QString &userName, const QString &livePath, const QString &chosen,
                WorkProgress &progress)
{
    const QString prepared = livePath + QStringLiteral(".restoring");
    if (!copyLedger(chosen, prepared, progress))
        return {};
    if (!recordReplacement(prepared, livePath, userName, LogAction::RestoreBackup, chosen)) {
        QFile::remove(prepared);
        return {};
    }
    return putInPlace(prepared, livePath);
}

Outcome startFresh(const QString &userName, const QString &livePath, const QString &templatePath)
{
    const QString prepared = livePath + QStringLiteral(".fresh");
    QFile::remove(prepared);
    if (!copyLedger(templatePath, prepared)) {
        if (StoreSchema::createStoreIfMissing(prepared) != StoreSchema::CreateResult::Created)
            return {};
        if (!QFileInfo::exists(templatePath))
            copyLedger(prepared, templatePath);
    }
    if (!takeUsers(livePath, prepared) ||
        !recordReplacement(prepared, livePath, userName, LogAction::FreshLedger, templatePath)) {
        QFile::remove(prepared);
        return {};
    }
    return putInPlace(prepared, livePath);
}

} // namespace StoreMaintenance
