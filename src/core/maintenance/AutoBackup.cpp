/*
 * Writes and rotates the automatic backups of a ledger file. atEndOfRun and takeNow read the
 * ledger's change counter and load the folder's manifest into a BackupFolder; write then copies
 * the ledger to a part file, checks the copy, renames it to its timestamped name, records it with
 * the counter, and lets the rotation delete the backups it no longer keeps. The manifest's stored
 * counter is what lets a later run skip an unchanged ledger. AutoBackupSettings loads and saves
 * the clerk's choices in the per-user ini file.
 */
#include "AutoBackup.h"

#include "core/base/PrivateFiles.h"
#include "core/store/SqliteFileCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

#include <sqlite3.h>

#include <memory>

namespace
{

const QString NamePrefix = QStringLiteral("ZVPrintData ");
const QString NameSuffix = QStringLiteral(".zvd");
// Seventeen characters, as are the texts it produces; takenFromName relies on this to cut the
// stamp.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HHmmss");

QSettings configuration()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zhelvo"),
                     QStringLiteral("zhelvo"));
}

// "ZVPrintData 2016-05-20 183000.zvd": the time it was taken; nothing for any other name.
std::optional<QDateTime> takenFromName(const QString &fileName)
{
    if (!fileName.startsWith(NamePrefix) || !fileName.endsWith(NameSuffix))
        return std::nullopt;
    // The stamp is cut at a fixed width, so a name with anything more, such as "ZVPrintData
    // 2016-05-20 183000 (2).zvd", fails the size check below even when its stamp parses.
    const QString stamp = fileName.mid(NamePrefix.size(), TimeFormat.size());
    const QDateTime taken = QDateTime::fromString(stamp, TimeFormat);
    if (!taken.isValid() || NamePrefix.size() + stamp.size() + NameSuffix.size() != fileName.size())
        return std::nullopt;
    return taken;
}

// Owns one connection and closes it once. sqlite3_open_v2 may hand back a handle even when it
// fails, so that handle is closed before being cleared; closing a null handle does nothing.
struct Sqlite {
    sqlite3 *handle = nullptr;
    explicit Sqlite(const QString &path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(handle);
            handle = nullptr;
        }
    }
    ~Sqlite() { sqlite3_close(handle); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;
};

// The text of the first column of a statement's first row; nothing when it fails.
std::optional<QString> firstValue(sqlite3 *handle, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<QString> value;
    // A statement that runs but returns no row also gives nothing; a NULL value reads as an empty
    // text.
    if (sqlite3_step(statement) == SQLITE_ROW)
        value =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

// One consistent copy of the whole file: its bytes, copied while a read transaction keeps every
// writer from committing (a ledger in rollback-journal mode changes its file only at a commit);
// page by page through SQLite for a ledger in write-ahead-log mode, whose log holds changes too.
bool copyLedgerFile(const QString &ledgerPath, const QString &target)
{
    const Sqlite source(ledgerPath, SQLITE_OPEN_READONLY);
    if (!source.handle)
        return false;
    // Waits up to 15 seconds for another connection's lock instead of failing at once with a busy
    // error.
    sqlite3_busy_timeout(source.handle, 15000);
    if (firstValue(source.handle, "pragma journal_mode") == QStringLiteral("wal")) {
        const Sqlite copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup *backup =
            copy.handle ? sqlite3_backup_init(copy.handle, "main", source.handle, "main") : nullptr;
        if (!backup)
            return false;
        // Copies every page in one step; finish must run whatever the step returned, so the step's
        // result is kept first.
        const int stepped = sqlite3_backup_step(backup, -1);
        return sqlite3_backup_finish(backup) == SQLITE_OK && stepped == SQLITE_DONE &&
               PrivateFiles::syncFile(target);
    }
    // A plain begin takes no lock, so the read of sqlite_master is what starts the read
    // transaction that holds writers off during the byte copy.
    if (sqlite3_exec(source.handle, "begin", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !firstValue(source.handle, "select count(*) from sqlite_master"))
        return false;
    const bool copied = SqliteFileCopy::copy(source.handle, target);
    // Ends the read transaction whether or not the copy succeeded.
    sqlite3_exec(source.handle, "commit", nullptr, nullptr, nullptr);
    return copied;
}

// The copy reads back whole; its receipt count and newest number.
std::optional<BackupFolder::Backup> checkedCopy(const QString &path)
{
    const Sqlite copy(path, SQLITE_OPEN_READONLY);
    // quick_check answers with the single row "ok" only when it finds nothing wrong.
    if (!copy.handle || firstValue(copy.handle, "pragma quick_check") != QStringLiteral("ok"))
        return std::nullopt;
    const std::optional<QString> receipts =
        firstValue(copy.handle, "select count(*) from NewReceipt");
    // A copy with no NewReceipt table fails this query and is rejected.
    if (!receipts)
        return std::nullopt;
    BackupFolder::Backup backup;
    backup.path = path;
    backup.receipts = receipts->toLongLong();
    // An empty ledger has no newest number and gives an empty text.
    backup.newestNumber =
        firstValue(copy.handle, "select NO from NewReceipt order by id desc limit 1")
            .value_or(QString());
    return backup;
}

// Part files a copy of the program left when it was killed while writing its backup: their
// process is gone (a process of the same number that is not this program leaves its file too).
void removeAbandonedParts(const QString &folder)
{
    static const QRegularExpression partName(
        QStringLiteral("^ZVPrintData .*\\.zvd\\.(\\d+)\\.part$"));
    const QStringList parts = QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files);
    for (const QString &name : parts) {
        const QRegularExpressionMatch match = partName.match(name);
        if (!match.hasMatch())
            continue;
        const QString pid = match.captured(1);
        // This program's own part file is left for write, which removes it just after.
        if (pid.toLongLong() == QCoreApplication::applicationPid())
            continue;
        // The check goes by the /proc entry for that process number.
        if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            QFile::remove(QDir(folder).filePath(name));
    }
}

AutoBackup::Report failed(const QString &text)
{
    return {AutoBackup::Result::Failed, text, QString()};
}

// The ledger's counter is read before the copy starts: a change committed meanwhile makes the
// next run take another backup, never skip one.
AutoBackup::Report write(const QString &ledgerPath, std::optional<quint32> counter,
                         const AutoBackupSettings &settings, BackupFolder &backups,
                         const QDateTime &now)
{
    // The native form is only for the messages shown to the clerk.
    const QString folder = QDir::toNativeSeparators(settings.folder);
    if (!QDir().mkpath(settings.folder) || !QFileInfo(settings.folder).isWritable())
        return failed(QStringLiteral("自动备份没有完成：备份文件夹不能写入。\n%1").arg(folder));
    const QString path =
        QDir(settings.folder).filePath(NamePrefix + now.toString(TimeFormat) + NameSuffix);
    // Two copies of the program ending in the same second each write a part file of their own.
    const QString part = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    // Stale part files are cleared before this run's own leftover, so a failed earlier attempt by
    // this same process cannot block the copy.
    removeAbandonedParts(settings.folder);
    QFile::remove(part);
    // Without a counter nothing is copied, since the manifest needs one to know later whether the
    // ledger changed.
    if (!counter || !copyLedgerFile(ledgerPath, part)) {
        QFile::remove(part);
        return failed(
            QStringLiteral("自动备份没有完成：不能写入备份文件，也许磁盘已满。\n%1").arg(folder));
    }
    // The check runs on the part file, so a damaged copy never takes the final name or enters the
    // manifest.
    std::optional<BackupFolder::Backup> backup = checkedCopy(part);
    if (!backup) {
        QFile::remove(part);
        return failed(QStringLiteral("自动备份没有完成：备份文件没有通过完整性检查，已删除。\n%1")
                          .arg(folder));
    }
    if (!PrivateFiles::renameDurably(part, path)) {
        QFile::remove(part);
        return failed(QStringLiteral("自动备份没有完成：备份文件不能改名。\n%1").arg(folder));
    }
    // checkedCopy recorded the part file's path.
    backup->path = path;
    // The time comes from the name, which drops the milliseconds of now. It then equals exactly
    // what the manifest gives back on a later load, so rotate finds this backup among the listed
    // ones as justTaken.
    backup->taken = *takenFromName(QFileInfo(path).fileName());
    backup->bytes = QFileInfo(path).size();
    // When add fails the backup file stays on disk but unlisted, so the rotation never deletes it.
    if (!backups.add(*backup, ledgerPath, *counter) ||
        !backups.rotate(settings.counts, backup->taken))
        return failed(QStringLiteral("自动备份已写入，但备份清单不能写入，旧的备份没有整理。\n%1")
                          .arg(folder));
    return {AutoBackup::Result::Written, QString(), path};
}

} // namespace

AutoBackupSettings AutoBackupSettings::load(const QString &ledgerPath, bool server)
{
    // Each value missing from the file takes its default: on unless the store is on a server, a
    // folder named 备份 beside the ledger, and 7 days, 5 weeks and 12 months.
    const QSettings stored = configuration();
    AutoBackupSettings settings;
    settings.enabled = stored.value(QStringLiteral("AutoBackup/Enabled"), !server).toBool();
    settings.folder = stored
                          .value(QStringLiteral("AutoBackup/Folder"),
                                 QFileInfo(ledgerPath).dir().filePath(QStringLiteral("备份")))
                          .toString();
    settings.counts.days = stored.value(QStringLiteral("AutoBackup/Days"), 7).toInt();
    settings.counts.weeks = stored.value(QStringLiteral("AutoBackup/Weeks"), 5).toInt();
    settings.counts.months = stored.value(QStringLiteral("AutoBackup/Months"), 12).toInt();
    return settings;
}

AutoBackupSettings AutoBackupSettings::load(const DataSource::Entry &store)
{
    return load(store.database, store.isServer());
}

bool AutoBackupSettings::save() const
{
    QSettings stored = configuration();
    stored.setValue(QStringLiteral("AutoBackup/Enabled"), enabled);
    stored.setValue(QStringLiteral("AutoBackup/Folder"), folder);
    stored.setValue(QStringLiteral("AutoBackup/Days"), counts.days);
    stored.setValue(QStringLiteral("AutoBackup/Weeks"), counts.weeks);
    stored.setValue(QStringLiteral("AutoBackup/Months"), counts.months);
    stored.sync();
    // The status is read after sync so a failed write to the file is reported.
    return stored.status() == QSettings::NoError;
}

const QString BackupFolder::ManifestName = QStringLiteral("ZVPrintData 自动备份.json");

// With no manifest, or with one that is not a JSON object, the folder starts with no listed
// backups and no counter.
BackupFolder::BackupFolder(const QString &path) : m_path(path)
{
    QFile file(QDir(path).filePath(ManifestName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    m_ledgerPath = manifest.value(QStringLiteral("ledger")).toString();
    if (manifest.contains(QStringLiteral("counter")))
        m_counter = quint32(manifest.value(QStringLiteral("counter")).toDouble());
    for (const QJsonValue &value : manifest.value(QStringLiteral("backups")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QStringLiteral("file")).toString();
        const std::optional<QDateTime> taken = takenFromName(name);
        // Only a name of the rotation's own, in this folder.
        if (!taken || QFileInfo(name).fileName() != name)
            continue;
        // Only the bare file name is stored, so each path is rebuilt inside this folder.
        m_listed << Backup{QDir(path).filePath(name), *taken,
                           qint64(entry.value(QStringLiteral("receipts")).toDouble()),
                           entry.value(QStringLiteral("newest")).toString(),
                           qint64(entry.value(QStringLiteral("bytes")).toDouble())};
    }
}

QList<BackupFolder::Backup> BackupFolder::backups() const
{
    QList<Backup> present;
    for (const Backup &backup : m_listed) {
        // A listed file removed by hand is left out here but stays in the manifest.
        if (QFileInfo::exists(backup.path))
            present << backup;
    }
    std::sort(present.begin(), present.end(),
              [](const Backup &a, const Backup &b) { return a.taken > b.taken; });
    return present;
}

std::optional<quint32> BackupFolder::counterAtLastBackup(const QString &ledgerPath) const
{
    // A folder last used for another ledger gives no counter, so the next run takes a backup even
    // when the counters happen to match.
    if (QFileInfo(m_ledgerPath) != QFileInfo(ledgerPath))
        return std::nullopt;
    return m_counter;
}

bool BackupFolder::add(const Backup &backup, const QString &ledgerPath, quint32 counter)
{
    // A backup taken in the same second as the one before has replaced that one's file.
    m_listed.removeIf([&backup](const Backup &listed) { return listed.path == backup.path; });
    m_listed << backup;
    m_ledgerPath = ledgerPath;
    m_counter = counter;
    return write();
}

bool BackupFolder::rotate(const RotationCounts &counts, const QDateTime &justTaken)
{
    QList<QDateTime> taken;
    for (const Backup &backup : m_listed)
        taken << backup.taken;
    const QList<QDateTime> kept = BackupRotation::kept(taken, counts, justTaken);
    QList<Backup> stay;
    for (const Backup &backup : m_listed) {
        // A backup whose file cannot be deleted stays listed, so a later rotation tries again.
        if (kept.contains(backup.taken) || !QFile::remove(backup.path))
            stay << backup;
    }
    m_listed = stay;
    return write();
}

bool BackupFolder::write() const
{
    QJsonArray entries;
    for (const Backup &backup : m_listed)
        entries.append(QJsonObject{{QStringLiteral("file"), QFileInfo(backup.path).fileName()},
                                   {QStringLiteral("receipts"), double(backup.receipts)},
                                   {QStringLiteral("newest"), backup.newestNumber},
                                   {QStringLiteral("bytes"), double(backup.bytes)}});
    const QJsonObject manifest{{QStringLiteral("ledger"), m_ledgerPath},
                               {QStringLiteral("counter"), double(m_counter.value_or(0))},
                               {QStringLiteral("backups"), entries}};
    // QSaveFile replaces the manifest only at commit, so a failed write leaves the old one whole.
    QSaveFile file(QDir(m_path).filePath(ManifestName));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifest).toJson()) < 0 ||
        !file.commit())
        return false;
    // What an earlier version wrote open to every account becomes the clerk's alone.
    PrivateFiles::makePrivate(file.fileName());
    for (const Backup &backup : m_listed)
        PrivateFiles::makePrivate(backup.path);
    return true;
}

namespace AutoBackup
{

std::optional<quint32> changeCounter(const QString &ledgerPath)
{
    QFile file(ledgerPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file change counter of the database header: four bytes, big-endian, at offset 24.
    const QByteArray header = file.read(28);
    if (header.size() < 28)
        return std::nullopt;
    const auto byte = [&header](int at) { return quint32(quint8(header[at])); };
    // Header bytes 00 00 01 02 at offsets 24 to 27 give 258; a file shorter than 28 bytes gives
    // nothing.
    return byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
}

Report atEndOfRun(const QString &ledgerPath, const AutoBackupSettings &settings,
                  const QDateTime &now)
{
    if (!settings.enabled)
        return {};
    const std::optional<quint32> counter = changeCounter(ledgerPath);
    if (!counter)
        return {}; // no ledger file: nothing to keep
    BackupFolder folder(settings.folder);
    // An absent stored counter never equals a read one, so a folder with no manifest gets its
    // first backup.
    if (folder.counterAtLastBackup(ledgerPath) == counter)
        return {};
    // The rotation keeps the newest backup of each day: this one replaces today's earlier one.
    return write(ledgerPath, counter, settings, folder, now);
}

Report takeNow(const QString &ledgerPath, const AutoBackupSettings &settings, const QDateTime &now)
{
    BackupFolder folder(settings.folder);
    // An unreadable ledger passes no counter, and write reports the failure instead of skipping.
    return write(ledgerPath, changeCounter(ledgerPath), settings, folder, now);
}

} // namespace AutoBackup
