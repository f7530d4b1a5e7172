/*
 * Backs up, restores and replaces the live SQLite ledger file by preparing a copy beside its
 * target and then renaming it over the target, so a reader sees either the old file or a complete
 * new one. A file counts as a ledger when it has a NewReceipt table, and ledger copies are made
 * with vacuum into on a read-only connection of their own. Restore and start-fresh first prepare
 * the new file. putInPlace then keeps a dated copy of the old ledger, in the trash when there is
 * one, and only after that renames the prepared file over the live one.
 */
#include "StoreMaintenance.h"

#include "data/StoreCopy.h"
#include "data/StoreFile.h"
#include "data/StoreSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <filesystem>

namespace
{

// A query on a connection of its own to one file.
template <typename Work> bool withFile(const QString &path, const QString &options, Work work)
{
    // The work gets a query on the connection StoreFile opens for the path with the given options.
    return StoreFile::withConnection(path, options, [&work](QSqlDatabase &db) {
        QSqlQuery query(db);
        return work(query);
    });
}

bool isLedger(const QString &path)
{
    // A missing path or a folder is not a ledger, and the check stops here before any connection
    // is opened.
    if (!QFileInfo(path).isFile())
        return false;
    return withFile(path, QStringLiteral("QSQLITE_OPEN_READONLY"), [](QSqlQuery &query) {
        // Exactly one table of that name must be found; a failed query gives false.
        return query.exec(QStringLiteral("select count(*) from sqlite_master"
                                         " where type = 'table' and name = 'NewReceipt'")) &&
               query.next() && query.value(0).toInt() == 1;
    });
}

// A consistent copy of a ledger into a file that does not exist yet.
bool copyLedger(const QString &source, const QString &target)
{
    // Any file already at the target is removed first, since vacuum into will not write over an
    // existing database.
    QFile::remove(target);
    const bool copied =
        isLedger(source) &&
        withFile(source, QStringLiteral("QSQLITE_OPEN_READONLY"), [&target](QSqlQuery &query) {
            // The target is bound as a parameter, so a path with quotes in it needs no escaping.
            query.prepare(QStringLiteral("vacuum into ?"));
            query.addBindValue(target);
            return query.exec();
        });
    // A failed check or vacuum leaves no partial file behind.
    if (!copied)
        QFile::remove(target);
    return copied;
}

// Replaces the target by the file in one step.
bool replaceWith(const QString &file, const QString &target)
{
    // The error_code overload reports a failure through error instead of throwing, so the caller
    // just gets false.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    return !error;
}

// A copy of the ledger about to be replaced, in the trash or, without one, beside the ledger.
QString keepReplaced(const QString &livePath)
{
    // There is nothing to keep when the ledger does not exist yet; putInPlace tells this apart
    // from a failed copy by checking the path again.
    if (!QFileInfo::exists(livePath))
        return QString();
    const QFileInfo live(livePath);
    // The copy goes in the ledger's folder and is named from the base name, a space, the current
    // date and time down to the second, a dot and the suffix.
    const QString kept = live.dir().filePath(
        live.completeBaseName() +
        QDateTime::currentDateTime().toString(QStringLiteral(" yyyy-MM-dd HHmmss")) +
        QStringLiteral(".") + live.suffix());
    // A file that vacuum cannot copy, such as one without the ledger table, is still copied byte
    // for byte; the empty string comes back only when both copies fail.
    if (!copyLedger(livePath, kept) && !QFile::copy(livePath, kept))
        return QString();
    QString trashed;
    // moveToTrash fills trashed with the path inside the trash; without a trash the copy stays
    // beside the ledger.
    return QFile::moveToTrash(kept, &trashed) ? trashed : kept;
}

StoreMaintenance::Outcome putInPlace(const QString &prepared, const QString &livePath)
{
    StoreMaintenance::Outcome outcome;
    // The old ledger is kept first, so the live file is replaced only once a copy of it exists.
    outcome.keptAt = keepReplaced(livePath);
    if (QFileInfo::exists(livePath) && outcome.keptAt.isEmpty()) {
        QFile::remove(prepared);
        return outcome; // the old ledger could not be kept: it stays in place
    }
    // A failed rename leaves the live ledger as it was and drops the prepared file.
    outcome.done = replaceWith(prepared, livePath);
    if (!outcome.done)
        QFile::remove(prepared);
    return outcome;
}

} // namespace

namespace StoreMaintenance
{

QString suggestedBackupName(const QDate &day)
{
    // Month and day have no leading zero: month 3 and day 5 give "-3-5", not "-03-05".
    return QStringLiteral("%1-%2-%3Quorim数据库备份.zvd")
        .arg(day.year())
        .arg(day.month())
        .arg(day.day());
}

bool backup(const QString &livePath, const QString &target)
{
    // Writing to a .part file and then renaming it means a backup already at the target is only
    // ever replaced by a complete copy.
    const QString partial = target + QStringLiteral(".part");
    return copyLedger(livePath, partial) && replaceWith(partial, target);
}

bool backupServer(const DataSource::Entry &server, const QString &target)
{
    const QString partial = target + QStringLiteral(".part");
    // A leftover .part file is removed so that createStoreIfMissing can report Created, which the
    // chain below requires.
    QFile::remove(partial);
    QString refused;
    // The steps run in order and stop at the first failure: an empty store with the schema is
    // made, the server's data is copied into it, and the file is renamed.
    const bool copied =
        StoreSchema::createStoreIfMissing(partial) == StoreSchema::CreateResult::Created &&
        StoreCopy::copy(server, DataSource::storeFile(partial), &refused) &&
        replaceWith(partial, target);
    if (!copied)
        QFile::remove(partial);
    return copied;
}

RestoreSource checkRestoreSource(const QString &livePath, const QString &chosen)
{
    std::error_code error;
    // Paths count as the same when they match ignoring letter case or point to the same file on
    // disk; an error from equivalent, such as a missing file, counts as not the same.
    const bool sameFile =
        chosen.toLower() == livePath.toLower() ||
        std::filesystem::equivalent(QFile::encodeName(chosen).toStdString(),
                                    QFile::encodeName(livePath).toStdString(), error);
    if (sameFile)
        return RestoreSource::LiveLedgerItself;
    return isLedger(chosen) ? RestoreSource::Usable : RestoreSource::NotALedger;
}

Outcome restore(const QString &livePath, const QString &chosen)
{
    // The chosen file is copied before anything else, so a failed copy leaves the live ledger
    // untouched.
    const QString prepared = livePath + QStringLiteral(".restoring");
    if (!copyLedger(chosen, prepared))
        return {};
    return putInPlace(prepared, livePath);
}

Outcome startFresh(const QString &livePath, const QString &templatePath)
{
    const QString prepared = livePath + QStringLiteral(".fresh");
    QFile::remove(prepared);
    // The template is used when it is a ledger. Otherwise an empty store with the schema is made.
    // When no template file exists at all, that store is also copied out as the new template, and
    // a failure of that copy is ignored.
    if (!copyLedger(templatePath, prepared)) {
        if (StoreSchema::createStoreIfMissing(prepared) != StoreSchema::CreateResult::Created)
            return {};
        if (!QFileInfo::exists(templatePath))
            copyLedger(prepared, templatePath);
    }
    return putInPlace(prepared, livePath);
}

} // namespace StoreMaintenance
