/*
 * Backs up, restores and starts fresh ledgers by file copies made with SQLite's VACUUM INTO. A
 * backup is written beside its target under a .part name and renamed only when complete. A restore
 * or a fresh ledger is prepared beside the live ledger, given the tables the program's schema
 * lacks, and handed to LedgerReplacement; the prepared file is removed afterwards whether or not
 * the replacement was done.
 */
#include "StoreMaintenance.h"

#include "RestoreCheck.h"
#include "core/audit/OperationLog.h"
#include "core/base/PrivateFiles.h"
#include "core/store/SqliteProgress.h"
#include "core/store/StoreCopy.h"
#include "core/store/StoreFile.h"
#include "core/store/StoreSchema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

namespace
{

// A consistent copy of a ledger into a file that does not exist yet.
bool copyLedger(const QString &source, const QString &target,
                WorkProgress &progress = WorkProgress::unwatched())
{
    // VACUUM INTO fails when its target already exists, so any leftover is removed first.
    QFile::remove(target);
    const bool copied = RestoreCheck::isLedger(source) &&
                        StoreFile::withConnection(
                            source, QStringLiteral("QSQLITE_OPEN_READONLY"), [&](QSqlDatabase &db) {
                                // Reports SQLite's progress through the vacuum for as long as this
                                // object lives.
                                const SqliteProgress reports(db.driver()->handle(), progress);
                                QSqlQuery query(db);
                                // VACUUM INTO writes one consistent snapshot of the source, even
                                // while another connection writes to it.
                                query.prepare(QStringLiteral("vacuum into ?"));
                                query.addBindValue(target);
                                return query.exec();
                            });
    if (!copied)
        QFile::remove(target);
    return copied;
}

// The prepared ledger, made current by the program's schema, takes the live ledger's place.
StoreMaintenance::Outcome putInPlace(const LedgerReplacement::Request &request,
                                     WorkProgress &progress)
{
    StoreMaintenance::Outcome outcome;
    // Without the missing tables the ledger is not replaced and the outcome stays not done.
    if (StoreSchema::addMissingTables(request.preparedPath))
        outcome = LedgerReplacement::replace(request, progress);
    QFile::remove(request.preparedPath);
    return outcome;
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
    // The copy goes to the part file, so an existing target is renamed over only by a finished
    // copy.
    return copyLedger(livePath, partial) && PrivateFiles::renameDurably(partial, target);
}

bool backupServer(const DataSource::Entry &server, const QString &target)
{
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QString refused;
    // An empty store is made first and every row is then copied into it from the server.
    const bool copied =
        StoreSchema::createStoreIfMissing(partial) == StoreSchema::CreateResult::Created &&
        StoreCopy::copy(server, DataSource::storeFile(partial), &refused) &&
        PrivateFiles::renameDurably(partial, target);
    if (!copied)
        QFile::remove(partial);
    return copied;
}

Outcome restore(const QString &userName, const QString &livePath, const QString &chosen,
                WorkProgress &progress)
{
    // A restore from the live ledger or its work files does nothing.
    if (RestoreCheck::namesLedgerOrItsWorkFile(livePath, chosen))
        return {};
    const QString prepared = livePath + QStringLiteral(".restoring");
    if (!copyLedger(chosen, prepared, progress))
        return {};
    // Users are kept only when the restored copy has none.
    return putInPlace({userName, livePath, prepared, LogAction::RestoreBackup, chosen, false,
                       !RestoreCheck::hasUsers(prepared)},
                      progress);
}

Outcome startFresh(const QString &userName, const QString &livePath, const QString &templatePath)
{
    const QString prepared = livePath + QStringLiteral(".fresh");
    QFile::remove(prepared);
    // A template that is missing or not a ledger makes copyLedger fail.
    if (!copyLedger(templatePath, prepared)) {
        if (StoreSchema::createStoreIfMissing(prepared) != StoreSchema::CreateResult::Created)
            return {};
        // Only a missing template is made from the new store; an existing file that is not a
        // ledger is left as it is, and a failed copy here does not stop the fresh ledger.
        if (!QFileInfo::exists(templatePath))
            copyLedger(prepared, templatePath);
    }
    return putInPlace(
        {userName, livePath, prepared, LogAction::FreshLedger, templatePath, true, true},
        WorkProgress::unwatched());
}

} // namespace StoreMaintenance
