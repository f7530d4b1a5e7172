#pragma once

#include "BackupRotation.h"
#include "core/store/DataSource.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the clerk chose for the automatic backups, kept in the program's per-user configuration
// ([AutoBackup] of zhelvo.ini).
struct AutoBackupSettings {
    bool enabled = true;
    QString folder;
    RotationCounts counts;

    // On by default for a ledger file and off for a ledger on a shared server, whose own backup
    // is the right tool there; the folder "备份" beside the ledger unless another was chosen.
    static AutoBackupSettings load(const QString &ledgerPath, bool server);
    // The settings for the store the run works on.
    static AutoBackupSettings load(const DataSource::Entry &store);
    bool save() const;
};

// The automatic backups of one folder, as the manifest there lists them: only files the
// rotation wrote are ever listed, so only they are ever deleted.
class BackupFolder
{
public:
    static const QString ManifestName;

    struct Backup {
        QString path;
        QDateTime taken;
        qint64 receipts = 0;
        QString newestNumber;
        qint64 bytes = 0;
    };

    explicit BackupFolder(const QString &path);

    // Newest first; only those whose file is there.
    QList<Backup> backups() const;
    // The ledger's change counter when its last backup was taken; nothing when none was.
    std::optional<quint32> counterAtLastBackup(const QString &ledgerPath) const;

    bool add(const Backup &backup, const QString &ledgerPath, quint32 counter);
    // Deletes the listed backups the rotation does not keep.
    bool rotate(const RotationCounts &counts, const QDateTime &justTaken);

private:
    bool write() const;

    QString m_path;
    QString m_ledgerPath;
    std::optional<quint32> m_counter;
    QList<Backup> m_listed;
};

// Writing an automatic backup: a consistent copy of the ledger file into the folder as
// "ZVPrintData yyyy-MM-dd HHmmss.zvd", written to a part file (part files of copies of the
// program killed while writing are removed first), checked, on the disk, and renamed when
// complete; then the rotation.
namespace AutoBackup
{

enum class Result { NotNeeded, Written, Failed };
struct Report {
    Result result = Result::NotNeeded;
    QString text; // what went wrong, for the clerk
    QString path; // the backup written
};

// At the end of a run: a backup when the ledger changed since the last automatic backup; the
// rotation then keeps it in place of the same day's earlier one.
Report atEndOfRun(const QString &ledgerPath, const AutoBackupSettings &settings,
                  const QDateTime &now = QDateTime::currentDateTime());
// When the clerk asks: a backup whatever was taken today.
Report takeNow(const QString &ledgerPath, const AutoBackupSettings &settings,
               const QDateTime &now = QDateTime::currentDateTime());

// The counter SQLite moves at every change it commits to a ledger file; nothing when the file
// cannot be read.
std::optional<quint32> changeCounter(const QString &ledgerPath);

} // namespace AutoBackup
