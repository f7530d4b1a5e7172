/*
 * Tests the automatic backups of the receipt ledger: the rotation rule that picks which dated
 * backups stay, the backup folder and its manifest, backups written at the end of a run or on
 * demand, copies taken while another process saves, failures and how they are reported, restoring
 * through the data menu, and the settings page. Each test gets a fresh program folder and
 * message-box recorder from init(), and cleanup() removes the stored backup settings, which live
 * outside that folder. The helpers build 18:00 timestamps, reduce them to day strings for
 * comparison, hash files, and read single values from backup files over a separate read-only
 * SQLite connection.
 */
#include "TestSupport.h"

#include "app/CReceiptBookApp.h"
#include "core/audit/OperationLog.h"
#include "core/maintenance/AutoBackup.h"
#include "core/maintenance/ProgramExit.h"
#include "core/receipts/Receipt.h"
#include "core/store/DataSource.h"
#include "core/users/DirectLogin.h"
#include "gui/controls/Choosers.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/reports/CSortListCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <QTimer>
#include <sys/stat.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace
{

// The default time matches daily(), so at("2026-12-01") equals the entry daily() made for that day
// and can be appended to its list as the same kind of value.
QDateTime at(const char *day, const char *time = "18:00:00")
{
    return QDateTime::fromString(QStringLiteral("%1 %2").arg(day, time), "yyyy-MM-dd HH:mm:ss");
}

// Both ends are included, one entry at 18:00 per day; 2026-01-01 to 2026-12-31 gives 365 entries,
// and first after last gives an empty list.
QList<QDateTime> daily(const QDate &first, const QDate &last)
{
    QList<QDateTime> times;
    for (QDate day = first; day <= last; day = day.addDays(1))
        times << QDateTime(day, QTime(18, 0));
    return times;
}

// Dropping the time lets expected rows name days only; at("2026-04-01") and at("2026-04-01",
// "09:00:00") both become "2026-04-01", so the list length shows which of a day's two backups
// survived.
QStringList days(const QList<QDateTime> &times)
{
    QStringList texts;
    for (const QDateTime &time : times)
        texts << time.toString("yyyy-MM-dd");
    return texts;
}

// A SHA-256 of the whole file, compared before and after a failed backup to show the ledger was
// not altered by a single byte.
QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// Only regular files, sorted by name, so .part files, the manifest and foreign files all show up
// in comparisons.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// One value of a backup file, read on a connection of its own.
QString valueIn(const QString &file, const QString &statement)
{
    QString value;
    {
        // The inner block destroys the QDatabase handle before removeDatabase, which Qt requires
        // for a connection to be dropped cleanly; the read-only option keeps these checks from
        // changing the backup they inspect. A file that will not open, or a statement that yields
        // no row, gives an empty string.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "backup-reader");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("backup-reader");
    return value;
}

} // namespace

class AutoBackupTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rotationKeepsWhatItsRuleNames_data();
    void rotationKeepsWhatItsRuleNames();
    void fortyBackupsLeaveTheNamedOnesAndEveryFileNotItsOwn();
    void changedLedgerIsBackedUpAtTheEndOfEveryRun();
    void endingTheProgramAfterAChangeWritesOneBackup();
    void copyIsConsistentWhileAnotherProcessSaves();
    void faultsLeaveTheLedgerAndNoPartFile_data();
    void faultsLeaveTheLedgerAndNoPartFile();
    void failedBackupIsToldOnceAtTheEndOfTheRun();
    void restoreFromAnAutomaticBackupThroughTheDataMenu();
    void settingsPageStoresTheChoicesAndBacksUpNow();
    void partFilesOfKilledCopiesAreRemoved();
    void backupOfAMachineWhoseClockIsBehindStays();

private:
    QString ledger() const { return m_folder->storePath(); }
    // With nothing stored, the settings page shows this path as the backup folder, so it is the
    // default target of end-of-run backups.
    QString backups() const { return m_folder->filePath("备份"); }
    AutoBackupSettings settings() const;
    void addReceipt(const QString &number, const QString &payer = QStringLiteral("张三"));

    // Both are recreated for every test in init() and destroyed in cleanup().
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void AutoBackupTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void AutoBackupTest::cleanup()
{
    // The stored backup choices sit in the user-scope INI settings, not in the temporary folder,
    // so they are removed here; otherwise a folder saved by one test would redirect the next
    // test's backups.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Zhelvo", "zhelvo").remove("AutoBackup");
    m_boxes.reset();
    m_folder.reset();
}

AutoBackupSettings AutoBackupTest::settings() const
{
    // Reads the backup settings for this ledger; a test that wants a different folder or count
    // copies the result and changes that copy.
    return AutoBackupSettings::load(ledger(), false);
}

void AutoBackupTest::addReceipt(const QString &number, const QString &payer)
{
    // Every call changes the ledger, which is what makes the next end-of-run backup needed; only
    // the number and payer vary.
    m_folder->exec("insert into NewReceipt (NO, Ndate, name, money, standby1)"
                   " values (?, '2016-05-20 08:00:00', ?, 10, '')",
                   {number, payer});
}

// The counts in each row are days, weeks and months, in that order. In the full-year row the kept
// weekly entries all fall on Sundays, so a week ends on Sunday. An invalid justTaken means no
// backup is protected as the one just written.
void AutoBackupTest::rotationKeepsWhatItsRuleNames_data()
{
    QTest::addColumn<QList<QDateTime>>("taken");
    QTest::addColumn<RotationCounts>("counts");
    QTest::addColumn<QDateTime>("justTaken");
    QTest::addColumn<QStringList>("kept");

    // Seven days, the newest of four more weeks (the week of the 27th is among the days), the
    // newest of eleven more months, and the year's newest, which is among the days.
    QTest::newRow("a year of daily runs")
        << daily(QDate(2026, 1, 1), QDate(2026, 12, 31)) << RotationCounts{} << QDateTime()
        << QStringList{"2026-12-31", "2026-12-30", "2026-12-29", "2026-12-28", "2026-12-27",
                       "2026-12-26", "2026-12-25", "2026-12-20", "2026-12-13", "2026-12-06",
                       "2026-11-30", "2026-10-31", "2026-09-30", "2026-08-31", "2026-07-31",
                       "2026-06-30", "2026-05-31", "2026-04-30", "2026-03-31", "2026-02-28",
                       "2026-01-31"};
    // A pause of weeks leaves the last backups before it; two a day keep the day's newest.
    QTest::newRow("gaps of weeks")
        << QList<QDateTime>{at("2026-01-01"), at("2026-01-02"), at("2026-02-20"),
                            at("2026-02-21"), at("2026-04-01"), at("2026-04-01", "09:00:00")}
        << RotationCounts{2, 5, 12} << QDateTime()
        << QStringList{"2026-04-01", "2026-02-21", "2026-01-02"};
    // With no weeks or months, each year's newest backup still stays: 2023-12-31 and 2024-01-01
    // are a day apart but lie in different years.
    QTest::newRow("years are all kept")
        << QList<QDateTime>{at("2020-06-01"), at("2021-03-01"), at("2023-12-31"), at("2024-01-01")}
        << RotationCounts{1, 0, 0} << QDateTime()
        << QStringList{"2024-01-01", "2023-12-31", "2021-03-01", "2020-06-01"};
    // The clock was set back: the backup just taken is older than the newest seven days.
    const QList<QDateTime> december = daily(QDate(2026, 12, 1), QDate(2026, 12, 10));
    // Seven days are kept (12-04 to 12-10), and 11-15 is added only because it is the one just
    // taken.
    QTest::newRow("clock set back")
        << december + QList<QDateTime>{at("2026-11-15")} << RotationCounts{7, 0, 0}
        << at("2026-11-15") << QStringList{"2026-12-10", "2026-12-09", "2026-12-08", "2026-12-07",
                                           "2026-12-06", "2026-12-05", "2026-12-04", "2026-11-15"};
    // Without justTaken, 11-15 has no rule to keep it: there are no weeks or months, and 2026's
    // newest is 12-10.
    QTest::newRow("clock set back, not the one just taken")
        << december + QList<QDateTime>{at("2026-11-15")} << RotationCounts{7, 0, 0} << QDateTime()
        << QStringList{"2026-12-10", "2026-12-09", "2026-12-08", "2026-12-07",
                       "2026-12-06", "2026-12-05", "2026-12-04"};
}

void AutoBackupTest::rotationKeepsWhatItsRuleNames()
{
    QFETCH(QList<QDateTime>, taken);
    QFETCH(RotationCounts, counts);
    QFETCH(QDateTime, justTaken);
    QFETCH(QStringList, kept);
    QCOMPARE(days(BackupRotation::kept(taken, counts, justTaken)), kept);
}

// The first receipt is added so that the copied ledger holds data. The foreign files are created
// empty and never enter the manifest, so they show that rotation only deletes files it recorded
// through add().
void AutoBackupTest::fortyBackupsLeaveTheNamedOnesAndEveryFileNotItsOwn()
{
    addReceipt("0000001");
    QVERIFY(QDir().mkpath(backups()));
    // Files the rotation did not write: another program's, and one with a backup's name.
    for (const char *foreign : {"说明.txt", "ZVPrintData 2020-01-01 000000.zvd"})
        QFile(QDir(backups()).filePath(QString::fromUtf8(foreign))).open(QIODevice::WriteOnly);
    BackupFolder folder(backups());
    // 40 daily backups from 11-22 to 12-31, each copied from the ledger and then recorded in the
    // manifest.
    for (const QDateTime &time : daily(QDate(2026, 11, 22), QDate(2026, 12, 31))) {
        const QString path =
            QDir(backups()).filePath("ZVPrintData " + time.toString("yyyy-MM-dd HHmmss") + ".zvd");
        QVERIFY(QFile::copy(ledger(), path));
        QVERIFY(folder.add({path, time, 1, "0000001", 1}, ledger(), 1));
    }
    // 40 backups, the two foreign files and the manifest make 43.
    QCOMPARE(filesIn(backups()).size(), 40 + 3); // with the manifest
    QVERIFY(folder.rotate(RotationCounts{}, QDateTime()));
    // The default counts keep days 12-25 to 12-31, the Sundays 12-20, 12-13 and 12-06, and 11-30
    // as November's newest. There are no backups before 11-22, so no older months appear. The 2020
    // file stays even though its name looks like a backup's.
    const QStringList expected = {
        "ZVPrintData 2020-01-01 000000.zvd", "ZVPrintData 2026-11-30 180000.zvd",
        "ZVPrintData 2026-12-06 180000.zvd", "ZVPrintData 2026-12-13 180000.zvd",
        "ZVPrintData 2026-12-20 180000.zvd", "ZVPrintData 2026-12-25 180000.zvd",
        "ZVPrintData 2026-12-26 180000.zvd", "ZVPrintData 2026-12-27 180000.zvd",
        "ZVPrintData 2026-12-28 180000.zvd", "ZVPrintData 2026-12-29 180000.zvd",
        "ZVPrintData 2026-12-30 180000.zvd", "ZVPrintData 2026-12-31 180000.zvd",
        BackupFolder::ManifestName,          "说明.txt"};
    QCOMPARE(filesIn(backups()), expected);
    // The list comes from the manifest, so the foreign file with a backup's name is not counted:
    // 11, not 12.
    QCOMPARE(BackupFolder(backups()).backups().size(), 11);
}

// Walks through one ledger over three days. A backup is written only when the ledger changed since
// the last one. A later change on the same day replaces that day's file. takeNow writes even when
// nothing changed.
void AutoBackupTest::changedLedgerIsBackedUpAtTheEndOfEveryRun()
{
    addReceipt("0000001");
    const AutoBackup::Report first =
        AutoBackup::atEndOfRun(ledger(), settings(), at("2026-05-20", "09:00:00"));
    QCOMPARE(first.result, AutoBackup::Result::Written);
    QCOMPARE(QFileInfo(first.path).fileName(), "ZVPrintData 2026-05-20 090000.zvd");
    // Same day, no change since the 09:00 backup, so nothing is written.
    QCOMPARE(AutoBackup::atEndOfRun(ledger(), settings(), at("2026-05-20", "10:00:00")).result,
             AutoBackup::Result::NotNeeded);
    addReceipt("0000002", "李四");
    // Changed later the same day: the day's backup holds the later work, in place of the first.
    const AutoBackup::Report later =
        AutoBackup::atEndOfRun(ledger(), settings(), at("2026-05-20", "17:00:00"));
    QCOMPARE(later.result, AutoBackup::Result::Written);
    QVERIFY(!QFileInfo::exists(first.path));
    addReceipt("0000003", "王五");
    const AutoBackup::Report next = AutoBackup::atEndOfRun(ledger(), settings(), at("2026-05-21"));
    QCOMPARE(next.result, AutoBackup::Result::Written);
    // Nothing changed since the 05-21 backup, so the end of the run writes nothing, while the
    // on-demand backup just after it still writes.
    QCOMPARE(AutoBackup::atEndOfRun(ledger(), settings(), at("2026-05-22")).result,
             AutoBackup::Result::NotNeeded);
    // The clerk may ask for one whenever.
    QCOMPARE(AutoBackup::takeNow(ledger(), settings(), at("2026-05-22", "18:00:01")).result,
             AutoBackup::Result::Written);

    // The list runs newest first: [0] is the on-demand backup, [1] the 05-21 one, [2] the later
    // 05-20 one. The first 05-20 backup is gone, which keeps the count at three.
    const QList<BackupFolder::Backup> listed = BackupFolder(backups()).backups();
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed[2].path, later.path);
    QCOMPARE(listed[1].path, next.path);
    QCOMPARE(listed[1].receipts, 3);
    QCOMPARE(listed[1].newestNumber, "0000003");
    // The manifest records the size of the finished file, so it must equal what is on disk.
    QCOMPARE(listed[1].bytes, QFileInfo(next.path).size());
    QCOMPARE(valueIn(later.path, "select group_concat(name) from NewReceipt"), "张三,李四");
    QCOMPARE(valueIn(next.path, "select group_concat(name) from NewReceipt"), "张三,李四,王五");
    // After successful writes no temporary .part file is left in the folder.
    QVERIFY(!filesIn(backups()).join(' ').contains(".part"));
}

// Runs the whole program twice through InitInstance, once saving a receipt and once not, and
// counts the backups made when it ends.
void AutoBackupTest::endingTheProgramAfterAChangeWritesOneBackup()
{
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('admin', '管理员', '')");
    // Remembering the admin login lets InitInstance open the main window without a login dialog;
    // the scope guard forgets it even when a check fails early.
    QVERIFY(DirectLogin::remember(m_folder->storeEntry(), "admin", true));
    const auto forget = qScopeGuard([] { DirectLogin::cancel(); });
    // The main window is handled when it opens modally: with save set, it types the payer and
    // amount into the controls named 1037 and 1023 and saves through the save menu, then closes,
    // which ends the run and triggers the end-of-run backup.
    const auto run = [this](bool save) {
        const NextModalWindow main([save](QWidget *window) {
            if (save) {
                typeInto(window->findChild<QComboBox *>("1037")->lineEdit(), "张三");
                auto *amount = window->findChild<QLineEdit *>("1023");
                amount->selectAll();
                typeInto(amount, "100");
                chooseFromSaveMenu(window, 's');
            }
            window->close();
        });
        CReceiptBookApp(m_folder->path()).InitInstance();
    };
    // An account whose files are open to every other, and a ledger an earlier version made so.
    ::umask(022);
    QVERIFY(::chmod(QFile::encodeName(ledger()).constData(), 0644) == 0);
    run(true);
    QCOMPARE(BackupFolder(backups()).backups().size(), 1);
    QCOMPARE(BackupFolder(backups()).backups()[0].receipts, 1);
    // Everything the run wrote, and the ledger, are the clerk's alone.
    const QStringList written = {ledger(), backups(), BackupFolder(backups()).backups()[0].path,
                                 QDir(backups()).filePath(BackupFolder::ManifestName)};
    for (const QString &path : written) {
        struct stat status = {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
        // Directories must be 0700 and files 0600; this covers the existing ledger too, so the run
        // also narrows permissions on a file it did not create.
        QCOMPARE(status.st_mode & 0777, QFileInfo(path).isDir() ? 0700u : 0600u);
    }
    // The second run saves nothing, so no new backup appears. Neither run may show a message box.
    run(false);
    QCOMPARE(BackupFolder(backups()).backups().size(), 1);
    QVERIFY(m_boxes->requests().isEmpty());
}

void AutoBackupTest::copyIsConsistentWhileAnotherProcessSaves()
{
    // A ledger large enough that copying it takes longer than a save.
    m_folder->exec("with recursive n(i) as (select 1 union all select i + 1 from n where"
                   " i < 30000) insert into NewReceipt (NO, Ndate, name, remark, money, standby1)"
                   " select printf('A%07d', i), '2016-05-20 08:00:00', '张三',"
                   " printf('%0100d', i), 10, '' from n");
    // The helper program named by the build-time macro keeps saving receipts while the backups
    // below are copied; its errors are passed through to this test's output.
    QProcess clerk;
    clerk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    clerk.start(QStringLiteral(ZHELVO_SAVE_RECEIPTS), {QStringLiteral("400")});
    QVERIFY(clerk.waitForStarted());
    AutoBackupSettings everyDay = settings();
    // Each loop pass takes its backup on a later day. Keeping 30 days means rotation deletes none
    // of the up to eight files before they are checked.
    everyDay.counts.days = 30; // all of them stay to be read
    QStringList written;
    // The loop stops early once the helper exits, so each backup counted here overlapped its saves
    // at least partly.
    for (int i = 0; i < 8 && clerk.state() == QProcess::Running; ++i) {
        const AutoBackup::Report report =
            AutoBackup::takeNow(ledger(), everyDay, at("2026-05-01").addDays(i));
        QCOMPARE(report.result, AutoBackup::Result::Written);
        written << report.path;
        QTest::qWait(20);
    }
    // The clerk may have finished while the last backup was taken.
    QVERIFY(clerk.state() == QProcess::NotRunning || clerk.waitForFinished(60000));
    QCOMPARE(clerk.exitCode(), 0);
    // At least two backups are needed for the check to span the helper's activity.
    QVERIFY(written.size() >= 2);
    for (const QString &path : written) {
        // The receipts and the next number of one moment: the number after the newest.
        const QString newest = valueIn(path, "select coalesce(max(NO), '0000000') from NewReceipt"
                                             " where NO not like 'A%'");
        // A copy that mixed two moments would hold a receipt whose number does not match the
        // stored next number. The integrity check then rejects a torn page.
        QCOMPARE(valueIn(path, "select NOSet from USER_SET"), nextReceiptNumber(newest));
        QCOMPARE(valueIn(path, "pragma integrity_check"), "ok");
    }
}

enum class Fault { UnwritableFolder, FullDisk, DamagedLedger };

void AutoBackupTest::faultsLeaveTheLedgerAndNoPartFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("folder that cannot be written")
        << Fault::UnwritableFolder << "备份文件夹不能写入";
    QTest::newRow("full disk") << Fault::FullDisk << "也许磁盘已满";
    QTest::newRow("copy that fails its check") << Fault::DamagedLedger << "没有通过完整性检查";
}

// 300 receipts make the ledger larger than four 4096-byte pages and larger than the 16 KiB
// file-size limit below, so each fault is actually reached.
void AutoBackupTest::faultsLeaveTheLedgerAndNoPartFile()
{
    QFETCH(Fault, fault);
    QFETCH(QString, said);
    for (int i = 0; i < 300; ++i)
        addReceipt(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
    AutoBackupSettings chosen = settings();
    if (fault == Fault::UnwritableFolder) {
        // A file where the folder should be: not even the administrator can write into it.
        chosen.folder = m_folder->filePath("not a folder");
        QFile(chosen.folder).open(QIODevice::WriteOnly);
    }
    if (fault == Fault::DamagedLedger) {
        // A ledger damaged on the disk: the header of its third page overwritten.
        QFile file(ledger());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 4 * 4096);
        // The offset 2 * 4096 is where the third page starts, assuming 4096-byte pages, as the
        // size check above requires.
        file.seek(2 * 4096);
        file.write(QByteArray(16, '\xff'));
    }
    const QByteArray before = digest(ledger());
    // A full disk, as the kernel reports it: no file of this process may grow past 16 KB.
    rlimit previous{};
    // The current limit is saved for every fault, so the restore after the backup call is always
    // valid.
    getrlimit(RLIMIT_FSIZE, &previous);
    if (fault == Fault::FullDisk) {
        QVERIFY(QDir().mkpath(chosen.folder));
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // test process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // 16 * 1024 = 16384 bytes; any copy of the ledger grows past this.
        small.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const AutoBackup::Report report = AutoBackup::atEndOfRun(ledger(), chosen, at("2026-05-20"));
    // Restored straight after the call and before any check, because a failed QCOMPARE returns
    // from the function and would leave the limit in place.
    setrlimit(RLIMIT_FSIZE, &previous);
    QCOMPARE(report.result, AutoBackup::Result::Failed);
    QVERIFY2(report.text.contains(said), qPrintable(report.text));
    // The folder appears in the message with native separators.
    QVERIFY(report.text.contains(QDir::toNativeSeparators(chosen.folder)));
    QCOMPARE(digest(ledger()), before);
    // The folder is a file in the first fault, so it cannot be listed; in the other faults it must
    // hold neither a .part file nor a manifest entry.
    if (fault != Fault::UnwritableFolder) {
        QCOMPARE(filesIn(chosen.folder), QStringList());
        QVERIFY(BackupFolder(chosen.folder).backups().isEmpty());
    }
}

// Same setup as the program run above, but the saved settings point the backups at a regular file;
// the unsaved-backup receipt makes a backup needed when the run ends.
void AutoBackupTest::failedBackupIsToldOnceAtTheEndOfTheRun()
{
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('admin', '管理员', '')");
    QVERIFY(DirectLogin::remember(m_folder->storeEntry(), "admin", true));
    const auto forget = qScopeGuard([] { DirectLogin::cancel(); });
    addReceipt("0000001");
    AutoBackupSettings chosen = settings();
    chosen.folder = m_folder->filePath("not a folder");
    QFile(chosen.folder).open(QIODevice::WriteOnly);
    // The choice must be saved, because InitInstance loads the settings itself; cleanup() removes
    // them again.
    QVERIFY(chosen.save());
    const NextModalWindow main([](QWidget *window) { window->close(); });
    CReceiptBookApp(m_folder->path()).InitInstance();
    // Exactly one box is shown, and it is a warning, at the end of the run rather than at each
    // attempt.
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY(m_boxes->texts()[0].startsWith("自动备份没有完成"));
    QCOMPARE(m_boxes->requests()[0].icon, QMessageBox::Warning);
}

// Two backups are taken, then a third receipt is added and not backed up, so the restore's effect
// shows in the ledger afterwards.
void AutoBackupTest::restoreFromAnAutomaticBackupThroughTheDataMenu()
{
    addReceipt("0000001");
    const QString older = AutoBackup::takeNow(ledger(), settings(), at("2026-05-20")).path;
    addReceipt("0000002", "李四");
    QCOMPARE(AutoBackup::takeNow(ledger(), settings(), at("2026-05-21")).result,
             AutoBackup::Result::Written);
    addReceipt("0000003", "王五");
    QList<int> exits;
    // The hook records the exit status in place of ending the process; it is cleared after the
    // menu interaction has finished.
    ProgramExit::setHook([&exits](int status) { exits << status; });
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = QStringLiteral("管理员");
    CReceiptBookDlg main(m_folder->session(), m_folder->settings());
    main.show();
    QList<QStringList> listed;
    {
        const NextModalWindow backupList([&](QWidget *window) {
            // The window system activates a window that opens; the offscreen one may not.
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            auto *list = window->findChild<CSortListCtrl *>("autoBackups");
            // The first three columns of each row (time, receipt count and newest number) are
            // collected for the comparison below; the rows are newest first.
            for (int row = 0; row < list->listModel()->rowCount(); ++row)
                listed << QStringList{list->listModel()->text(row, 0),
                                      list->listModel()->text(row, 1),
                                      list->listModel()->text(row, 2)};
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down); // the older one
            // The recorder answers Yes to the confirmation that the restore asks for.
            m_boxes->answerNext(QMessageBox::Yes);
            QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
            // The restore ends the program, so the exit hook is the signal that the restore is
            // done.
            QTRY_VERIFY(!exits.isEmpty());
            window->close();
        });
        // The button opens a popup menu whose event loop blocks the click; this timer runs inside
        // that loop and picks the menu entry with the A key, which opens the backup list handled
        // above.
        QTimer::singleShot(0, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QTest::keyClick(menu, 'a');
        });
        QTest::mouseClick(main.findChild<QPushButton *>("13"), Qt::LeftButton);
    }
    ProgramExit::setHook({});
    QCOMPARE(listed, (QList<QStringList>{{"2026-05-21 18:00:00", "2", "0000002"},
                                         {"2026-05-20 18:00:00", "1", "0000001"}}));
    QCOMPARE(exits, QList<int>{0});
    // Only the older backup's single receipt remains; the two later receipts are gone.
    QCOMPARE(m_folder->rows("select NO from NewReceipt"), QList<QStringList>{{"0000001"}});
    QVERIFY(m_boxes->texts().last().startsWith("数据库恢复成功!"));
    // The backup itself is as it was.
    QCOMPARE(valueIn(older, "select count(*) from NewReceipt"), "1");
}

// Drives the settings dialog: it checks the defaults shown, then chooses a folder and months
// count, takes a backup at once, and rejects a file as the folder before saving.
void AutoBackupTest::settingsPageStoresTheChoicesAndBacksUpNow()
{
    addReceipt("0000001");
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = QStringLiteral("管理员");
    CReceiptBookDlg main(m_folder->session(), m_folder->settings());
    main.show();
    const QString elsewhere = m_folder->filePath("另一个盘/备份");
    const QString notAFolder = m_folder->filePath("a file");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    // QVERIFY inside the handler only returns from the lambda, so done tells the test body that
    // every step in it passed.
    bool done = false;
    const NextModalWindow settingsWindow([&](QWidget *dialog) {
        // The dialog is closed even when a check returns early, so the click below can return.
        const auto closeAtTheEnd = qScopeGuard([dialog] { dialog->close(); });
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // From the first page to the last one, which is the automatic backups'.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        auto *folder = dialog->findChild<QLineEdit *>("backupFolder");
        QVERIFY(folder->isVisible());
        QCOMPARE(QDir::fromNativeSeparators(folder->text()), backups());
        QVERIFY(dialog->findChild<QCheckBox *>("autoBackupOn")->isChecked());
        QCOMPARE(dialog->findChild<QLabel *>("lastBackup")->text(), "上次备份：还没有自动备份");
        QVERIFY(dialog->findChild<QLabel *>("freeSpace")->text().startsWith("文件夹可用空间："));

        // The folder is chosen, three months are kept, and a backup is taken there at once.
        Choosers::setFolderHook(
            [&elsewhere](const QString &, const QString &) { return elsewhere; });
        QTest::keyClick(dialog, Qt::Key_B, Qt::AltModifier);
        QTRY_COMPARE(QDir::fromNativeSeparators(folder->text()), elsewhere);
        Choosers::setFolderHook({});
        QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "3");
        QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(m_boxes->texts().size(), 1);
        QVERIFY(m_boxes->texts()[0].startsWith("备份成功!"));
        // The backup goes to the newly chosen folder before anything is saved.
        QCOMPARE(BackupFolder(elsewhere).backups().size(), 1);
        QVERIFY(dialog->findChild<QLabel *>("lastBackup")
                    ->text()
                    .startsWith("上次备份：" + QDate::currentDate().toString("yyyy-MM-dd")));

        // A file is no folder for the backups.
        QTest::keyClick(dialog, Qt::Key_F, Qt::AltModifier);
        QTest::keyClick(folder, Qt::Key_A, Qt::ControlModifier);
        typeInto(folder, notAFolder);
        QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(m_boxes->texts().size(), 2);
        QVERIFY(m_boxes->texts()[1].startsWith("这不是一个文件夹"));
        QTest::keyClick(dialog, Qt::Key_F, Qt::AltModifier);
        QTest::keyClick(folder, Qt::Key_A, Qt::ControlModifier);
        typeInto(folder, QDir::toNativeSeparators(elsewhere));
        QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(m_boxes->texts().size(), 3);
        QCOMPARE(m_boxes->texts()[2], "保存成功！");
        done = true;
    });
    // Button 9 opens the settings dialog modally; the handler above runs while the click is in
    // progress.
    QTest::mouseClick(main.findChild<QPushButton *>("9"), Qt::LeftButton);
    QVERIFY(done);
    // The stored values show that the save kept the folder typed in native form and the months
    // count of 3.
    const AutoBackupSettings stored = settings();
    QCOMPARE(stored.folder, elsewhere);
    QCOMPARE(stored.counts.months, 3);
    QVERIFY(stored.enabled);
    // The backup taken now is in the operation log, under the administrator's name.
    const QString backup = QDir::toNativeSeparators(BackupFolder(elsewhere).backups()[0].path);
    // The log's details hold the backup's path with native separators, under the session's user
    // name.
    QCOMPARE(m_folder->rows("select userName, fieldsAfter from OperationLog where action = ?",
                            {LogAction::Backup}),
             (QList<QStringList>{{"admin", OperationLog::details({{"file", backup}})}}));
}

// A .part file carries the id of the process writing it; only one whose process no longer exists
// is removed.
void AutoBackupTest::partFilesOfKilledCopiesAreRemoved()
{
    addReceipt("0000001");
    QProcess living;
    living.start("sleep", {"30"});
    QVERIFY(living.waitForStarted());
    // Counts down from 999999 to the first id without a /proc entry, giving a process id that no
    // running process has.
    qint64 gone = 999999;
    while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(gone)))
        --gone;
    QVERIFY(QDir().mkpath(backups()));
    const QString abandoned = QDir(backups()).filePath(
        QStringLiteral("ZVPrintData 2026-05-01 000000.zvd.%1.part").arg(gone));
    const QString beingWritten = QDir(backups()).filePath(
        QStringLiteral("ZVPrintData 2026-05-01 000000.zvd.%1.part").arg(living.processId()));
    const QString othersFile = QDir(backups()).filePath("报表.part");
    for (const QString &path : {abandoned, beingWritten, othersFile}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half a ledger");
    }
    // takeNow is called without a time, so it uses the current one.
    QCOMPARE(AutoBackup::takeNow(ledger(), settings()).result, AutoBackup::Result::Written);
    QVERIFY(!QFileInfo::exists(abandoned));
    // The living process may still be writing this part file, so it must stay; the file whose name
    // lacks the pattern is not the backup code's.
    QVERIFY(QFileInfo::exists(beingWritten));
    QVERIFY(QFileInfo::exists(othersFile));
    living.kill();
    living.waitForFinished();
}

// Under the day rule only the newer 12:05 copy would stay, so this checks that the copy just
// written is kept as well, as in the clock-set-back rotation row.
void AutoBackupTest::backupOfAMachineWhoseClockIsBehindStays()
{
    // Two machines back up into one folder; the second one's clock is three minutes behind.
    addReceipt("0000001");
    QCOMPARE(AutoBackup::takeNow(ledger(), settings(), at("2026-05-20", "12:05:00")).result,
             AutoBackup::Result::Written);
    addReceipt("0000002", "李四");
    const AutoBackup::Report behind =
        AutoBackup::atEndOfRun(ledger(), settings(), at("2026-05-20", "12:02:00").addMSecs(500));
    QCOMPARE(behind.result, AutoBackup::Result::Written);
    QVERIFY(QFileInfo::exists(behind.path));
    QCOMPARE(BackupFolder(backups()).backups().size(), 2);
}

// Creates the QApplication the widget tests need and runs every private slot, each between init()
// and cleanup().
QTEST_MAIN(AutoBackupTest)
#include "tst_autobackup.moc"
