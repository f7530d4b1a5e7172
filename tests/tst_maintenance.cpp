/*
 * Exercises backup, restore and fresh-ledger maintenance of the receipt ledger, through the main
 * window's data menu and by direct calls to StoreMaintenance, along with the export type-list
 * rules of ExportFilters and CFileExportDialog. init gives each test a scratch folder, points
 * XDG_DATA_HOME into it so replaced ledgers land where keptLedgers can find them, and builds the
 * program folder fixture with two receipts. Program exit and both file choosers are replaced by
 * hooks that record each call and return the answers the test set beforehand, and message boxes go
 * to a recorder whose queued answers decide the questions. Tests then check recorded texts, exit
 * statuses, and receipt counts read on separate SQLite connections. Some tests also run a separate
 * helper process that saves receipts to the same ledger, to check numbering across copies of the
 * program.
 */
#include "TestSupport.h"

#include "core/base/WorkProgress.h"
#include "core/maintenance/ProgramExit.h"
#include "core/maintenance/StoreMaintenance.h"
#include "core/reports/ExportFilters.h"
#include "core/reports/NumberAudit.h"
#include "gui/controls/Choosers.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/settings/CFileExportDialog.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// Receipts in a ledger file, read on a connection of the test's own.
int receiptsIn(const QString &path)
{
    // -1 means the file could not be opened or has no NewReceipt table, so a check against a real
    // count fails instead of passing on zero.
    int count = -1;
    {
        // The handle lives only inside the braces; removeDatabase after them needs every handle
        // and query on the connection gone, or Qt warns that it is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "count");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("select count(*) from NewReceipt") && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("count");
    return count;
}

} // namespace

class MaintenanceTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backupNameHasNoLeadingZeros();
    void typeListRules_data();
    void typeListRules();
    void typeChoiceChangesTheExtension_data();
    void typeChoiceChangesTheExtension();
    void backupChooserStartsOnTheDatedName();
    void backupThenRestoreBringsTheBackupBack();
    void restoreRefusesTheLiveLedgerAndWhatIsNoLedger();
    void answeringNoChangesNothing();
    void backupThatCannotBeWrittenSaysSo();
    void freshLedgerFromTheTemplate();
    void freshLedgerWithoutTemplateMakesBoth();
    void backupRefusesTheLiveLedger();
    void ordinaryUserCannotRestoreOrStartAfresh();
    void freshLedgerKeepsTheUsers_data();
    void freshLedgerKeepsTheUsers();
    void restoreRefusesLedgersTheProgramCannotUse_data();
    void restoreRefusesLedgersTheProgramCannotUse();
    void withoutATrashTheReplacedLedgerStaysBesideIt();
    void cancelledRestoreChangesNothing();
    void enterOnTheRealQuestionReplacesNothing_data();
    void enterOnTheRealQuestionReplacesNothing();
    void restoreSaysWhatItTakesAwayAndNeverGivesANumberTwice();
    void restoreWhileAnotherCopySavesLosesNoAcknowledgedReceipt();
    void restoredLedgerBehindItsOwnReceiptsCountsOnPastThem();
    void restoreAsksBeforeALogThatDoesNotCheckOut();
    void restoreOfAFileAnotherProgramHoldsSaysItIsBusy();
    void ledgersWorkFilesAreRefusedAsSourcesAndTargets_data();
    void ledgersWorkFilesAreRefusedAsSourcesAndTargets();
    void cancelWhileTheRowsAreReplacedChangesNothingAndSaysNothing();

private:
    CReceiptBookDlg *openMainWindow();
    // Path of the live ledger file in the program folder.
    QString live() const { return m_folder->storePath(); }
    QString file(const QString &name) const { return QDir(m_work->path()).filePath(name); }
    void addReceipts(int count);
    // Receipts saved by another copy of the program; the numbers it was told.
    QStringList saveInAnotherCopy(int count);
    void changeFile(const QString &path, const QStringList &statements);
    // The replaced ledger, in the trash or beside the live one.
    QStringList keptLedgers() const;

    // Scratch folder for backups and the test's data folder; cleanup resets it last.
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // Owned here so that cleanup destroys the window before the fixture whose session and settings
    // it uses.
    std::unique_ptr<CReceiptBookDlg> m_main;
    // Status of each requested program exit; the hook records it instead of exiting, so a finished
    // restore or fresh start shows as {0}.
    QList<int> m_exits;
    // What the save chooser hook returns; empty unless a test sets it.
    QString m_saveAnswer;
    // What the open chooser hook returns; empty unless a test sets it.
    QString m_openAnswer;
    // Each save chooser call, recorded as title|suggested name.
    QStringList m_saveRequests;
};

void MaintenanceTest::init()
{
    // Made first, because the data folder below and the chooser answers are paths inside it.
    m_work = std::make_unique<QTemporaryDir>();
    // The trash of this test's own data folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(file("data")));
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // The test object lives across all test functions, so these fields are cleared here.
    m_exits.clear();
    m_saveRequests.clear();
    m_saveAnswer.clear();
    m_openAnswer.clear();
    // Exits are recorded, not performed, so the test process survives a restore or fresh start
    // that ends the program.
    ProgramExit::setHook([this](int status) { m_exits << status; });
    Choosers::setSaveHook([this](const QString &title, const QString &suggested) {
        m_saveRequests << title + "|" + suggested;
        return m_saveAnswer;
    });
    Choosers::setFileHook([this](const QString &, const QString &) { return m_openAnswer; });
    // Every test starts with two receipts in the live ledger, which many of the counts below
    // depend on.
    addReceipts(2);
}

void MaintenanceTest::cleanup()
{
    // The hooks capture this and the answer fields, so they are unset before anything else is torn
    // down.
    ProgramExit::setHook({});
    Choosers::setSaveHook({});
    Choosers::setFileHook({});
    // The reverse of creation: the window goes before the fixture it uses, and the scratch folder
    // goes last.
    m_main.reset();
    m_boxes.reset();
    m_folder.reset();
    m_work.reset();
}

CReceiptBookDlg *MaintenanceTest::openMainWindow()
{
    // Logs the session in as an administrator, since restore and fresh start are refused to
    // ordinary users.
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = QStringLiteral("管理员");
    m_main = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_main->show();
    return m_main.get();
}

void MaintenanceTest::addReceipts(int count)
{
    // Every row gets the number '1'; these tests count rows, not numbers.
    for (int i = 0; i < count; ++i)
        m_folder->exec("insert into NewReceipt (NO, Ndate, name, money, standby1)"
                       " values ('1', '2016-05-20 08:00:00', '张三', 5, '')");
}

QStringList MaintenanceTest::saveInAnotherCopy(int count)
{
    // A separate process, so it opens the same ledger with its own connection.
    QProcess clerk;
    // Its error output goes to the test's stderr; only standard output is parsed, one saved number
    // per line.
    clerk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    clerk.start(QStringLiteral(ZHELVO_SAVE_RECEIPTS), {QString::number(count)});
    // Waits up to 60 seconds; a timeout or a non-zero exit gives an empty list, which the callers'
    // comparisons catch.
    if (!clerk.waitForFinished(60000) || clerk.exitCode() != 0)
        return {};
    return QString::fromUtf8(clerk.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

void MaintenanceTest::changeFile(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "change");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString &statement : statements)
            QVERIFY2(QSqlQuery(db).exec(statement), qPrintable(statement));
    }
    QSqlDatabase::removeDatabase("change");
}

QStringList MaintenanceTest::keptLedgers() const
{
    QStringList kept;
    // Searches both the program folder and the test's data folder, including subfolders.
    for (const QString &folder : {m_folder->path(), file("data")}) {
        // The pattern needs a space after the base name, so the live ledger itself is never
        // counted.
        QDirIterator files(folder, {"ZVPrintData *.zvd"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            kept << files.next();
    }
    return kept;
}

void MaintenanceTest::backupNameHasNoLeadingZeros()
{
    // Month and day are written without padding: month 3 and day 5 appear as 3-5, not 03-05.
    QCOMPARE(StoreMaintenance::suggestedBackupName(QDate(2016, 3, 5)),
             "2016-3-5Quorim数据库备份.zvd");
    QCOMPARE(StoreMaintenance::suggestedBackupName(QDate(2026, 12, 13)),
             "2026-12-13Quorim数据库备份.zvd");
}

void MaintenanceTest::typeListRules_data()
{
    // typeList is a |-separated list of description(pattern) entries; startName is the name the
    // chooser starts with; typeIndex is the selected type, counted from 1.
    QTest::addColumn<QString>("typeList");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("startName");
    QTest::addColumn<int>("typeIndex");
    QTest::newRow("one type, a name")
        << "数据库文件(*.zvd)"
        << "2016-3-5备份.zvd" << QStringList{"*.zvd"} << "2016-3-5备份.zvd" << 1;
    // With no name, the start name is * plus the first type's extension.
    QTest::newRow("no name: star and the first extension")
        << "数据库文件(*.zvd)|文本(*.txt)"
        << "" << QStringList{"*.zvd", "*.txt"} << "*.zvd" << 1;
    // a.txt matches the second pattern, so typeIndex is 2.
    QTest::newRow("the name's extension picks the type")
        << "数据库文件(*.zvd)|文本(*.txt)"
        << "a.txt" << QStringList{"*.zvd", "*.txt"} << "a.txt" << 2;
    // The extension is taken from the first dot, so x.tar.gz picks *.tar.gz at index 1 rather than
    // *.gz.
    QTest::newRow("from the first dot on")
        << "A(*.tar.gz)|B(*.gz)"
        << "x.tar.gz" << QStringList{"*.tar.gz", "*.gz"} << "x.tar.gz" << 1;
    // Surrounding double or single quotes are stripped from each entry.
    QTest::newRow("quotes dropped") << "\"数据库文件(*.zvd)\"|'文本(*.txt)'"
                                    << "b.txt" << QStringList{"*.zvd", "*.txt"} << "b.txt" << 2;
    // An extension that no type lists keeps the name and falls back to index 1.
    QTest::newRow("unknown extension") << "数据库文件(*.zvd)"
                                       << "c.bak" << QStringList{"*.zvd"} << "c.bak" << 1;
    QStringList many;
    QStringList twenty;
    // Twenty-five types are built, but only the first twenty, t0 to t19, are expected in the list.
    for (int i = 0; i < 25; ++i) {
        many << QStringLiteral("T%1(*.t%1)").arg(i);
        if (i < 20)
            twenty << QStringLiteral("*.t%1").arg(i);
    }
    QTest::newRow("twenty types at most") << many.join('|') << "" << twenty << "*.t0" << 1;
}

void MaintenanceTest::typeListRules()
{
    QFETCH(QString, typeList);
    QFETCH(QString, fileName);
    QFETCH(QStringList, patterns);
    QFETCH(QString, startName);
    QFETCH(int, typeIndex);
    const ExportFilters filters(typeList, fileName);
    QStringList shown;
    for (const ExportFilters::Entry &entry : filters.entries())
        shown << entry.pattern;
    QCOMPARE(shown, patterns);
    QCOMPARE(filters.fileName(), startName);
    QCOMPARE(filters.typeIndex(), typeIndex);
}

void MaintenanceTest::typeChoiceChangesTheExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("after");
    // Type 2 is *.txt; a name without a dot gets .txt appended.
    QTest::newRow("no dot: appended") << "备份" << 2 << "备份.txt";
    // Everything from the first dot on is replaced, so the middle part goes too.
    QTest::newRow("dot: replaced from the first dot") << "备份.2016.zvd" << 2 << "备份.txt";
    // An empty name becomes the chosen type's pattern.
    QTest::newRow("empty: star") << "" << 1 << "*.zvd";
}

void MaintenanceTest::typeChoiceChangesTheExtension()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, after);
    const ExportFilters filters("数据库文件(*.zvd)|文本(*.txt)", "");
    QCOMPARE(filters.nameForType(name, type), after);
}

void MaintenanceTest::backupChooserStartsOnTheDatedName()
{
    const QString suggested = StoreMaintenance::suggestedBackupName(QDate::currentDate());
    CFileExportDialog chooser("导出", "数据库文件(*.zvd)|文本(*.txt)", suggested);
    chooser.show();
    QCOMPARE(chooser.windowTitle(), "导出");
    // Each filter shows its description followed by its pattern in parentheses, even though the
    // description already contains the pattern.
    QCOMPARE(chooser.nameFilters(),
             (QStringList{"数据库文件(*.zvd) (*.zvd)", "文本(*.txt) (*.txt)"}));
    // fileNameEdit is the name field of Qt's widget-based file dialog, so finding it confirms that
    // kind of dialog is in use.
    auto *name = chooser.findChild<QLineEdit *>("fileNameEdit");
    QVERIFY(name);
    QCOMPARE(name->text(), suggested);
    // Emitting filterSelected as a user's pick would, for the second type, moves the index to 2
    // and swaps the extension from the first dot on.
    emit chooser.filterSelected(chooser.nameFilters()[1]);
    QCOMPARE(chooser.typeIndex(), 2);
    QCOMPARE(name->text(), suggested.left(suggested.indexOf('.')) + ".txt");
}

void MaintenanceTest::backupThenRestoreBringsTheBackupBack()
{
    CReceiptBookDlg *main = openMainWindow();
    // The save hook returns this path, so the backup is written there without a dialog.
    m_saveAnswer = file("backup.zvd");
    // 'o' is the backup entry of the data menu; below, 'i' is restore and 'r' is the fresh start.
    chooseFromDataMenu(main, 'o');
    QCOMPARE(m_saveRequests, QStringList{"导出备份数据库|" + StoreMaintenance::suggestedBackupName(
                                                                 QDate::currentDate())});
    QCOMPARE(m_boxes->texts(), QStringList{"数据库备份成功!"});
    QCOMPARE(receiptsIn(file("backup.zvd")), 2);
    // After the backup, the working directory is still the program folder.
    QCOMPARE(QDir::currentPath(), QDir(m_folder->path()).canonicalPath());

    addReceipts(1); // a receipt saved after the backup
    m_openAnswer = file("backup.zvd");
    // Yes to the overwrite question.
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'i');
    // Three boxes: the earlier backup success, the overwrite question, and the restore success
    // that names where the old ledger went.
    QVERIFY2(m_boxes->texts().size() == 3, qPrintable(m_boxes->texts().join(" | ")));
    QVERIFY(m_boxes->texts()[1].startsWith(
        "进行数据恢复操作后，现有数据将会被全部覆盖，是否继续数据恢复操作？"));
    QCOMPARE(m_exits, QList<int>{0});
    // The live ledger is back to the backup's two receipts, while the replaced one with three is
    // kept.
    QCOMPARE(receiptsIn(live()), 2);
    const QStringList kept = keptLedgers();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(receiptsIn(kept[0]), 3);
    QCOMPARE(m_boxes->texts()[2], "数据库恢复成功!\n请重新运行程序!\n原数据库保存在：\n" + kept[0]);
}

void MaintenanceTest::restoreRefusesTheLiveLedgerAndWhatIsNoLedger()
{
    CReceiptBookDlg *main = openMainWindow();
    // A symbolic link to the live ledger, which must be refused just like the ledger itself.
    QFile::link(live(), file("link.zvd"));
    QFile letter(file("letter.zvd"));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    letter.write("this is a letter, not a ledger\n");
    letter.close();
    // The live path in upper case and the link are both taken as the live ledger; the text file
    // fails the ledger check.
    for (const QString &chosen : {live().toUpper(), file("link.zvd"), file("letter.zvd")}) {
        m_openAnswer = chosen;
        chooseFromDataMenu(main, 'i');
    }
    QCOMPARE(m_boxes->texts().mid(0, 2),
             (QStringList{"试图用原数据库进行恢复,操作失败!", "试图用原数据库进行恢复,操作失败!"}));
    QCOMPARE(m_boxes->requests()[0].caption, "注意");
    QVERIFY(m_boxes->texts()[2].startsWith("所选文件不是收款收据的数据库，不能用来恢复!"));
    // Exactly three boxes, so no question was asked before any refusal.
    QCOMPARE(m_boxes->requests().size(), 3);
    QCOMPARE(receiptsIn(live()), 2);
    QVERIFY(m_exits.isEmpty());
    QVERIFY(keptLedgers().isEmpty());
}

void MaintenanceTest::answeringNoChangesNothing()
{
    CReceiptBookDlg *main = openMainWindow();
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    addReceipts(1);
    m_openAnswer = file("backup.zvd");
    // No to the restore question, then No to the fresh-start question; each answer is queued
    // before its menu entry.
    m_boxes->answerNext(QMessageBox::No);
    chooseFromDataMenu(main, 'i');
    m_boxes->answerNext(QMessageBox::No);
    chooseFromDataMenu(main, 'r');
    // Two boxes only: each action asked once and then stopped.
    QCOMPARE(m_boxes->requests().size(), 2);
    QCOMPARE(m_boxes->requests()[1].caption, "重新记账");
    QCOMPARE(receiptsIn(live()), 3);
    QVERIFY(m_exits.isEmpty());
    QVERIFY(keptLedgers().isEmpty());
}

void MaintenanceTest::backupThatCannotBeWrittenSaysSo()
{
    CReceiptBookDlg *main = openMainWindow();
    // The folder does not exist, so the write fails.
    m_saveAnswer = file("no such folder/backup.zvd");
    chooseFromDataMenu(main, 'o');
    QCOMPARE(m_boxes->texts(), QStringList{"数据库备份不成功!"});
    QCOMPARE(m_boxes->requests()[0].icon, QMessageBox::Information);
    QCOMPARE(receiptsIn(live()), 2);
}

void MaintenanceTest::freshLedgerFromTheTemplate()
{
    // A template file beside the ledger is used for a fresh start; the test makes one from the
    // ledger, with no receipts and a changed title.
    const QString templatePath = QDir(m_folder->path()).filePath("newZVPrintData.nzvd");
    QVERIFY(StoreMaintenance::backup(live(), templatePath));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "template");
        db.setDatabaseName(templatePath);
        QVERIFY(db.open());
        QSqlQuery(db).exec("delete from NewReceipt");
        QSqlQuery(db).exec("update USER_SET set titleSet = '模板'");
    }
    QSqlDatabase::removeDatabase("template");
    CReceiptBookDlg *main = openMainWindow();
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'r');
    QVERIFY(m_boxes->texts().last().startsWith("开始新的记账，请重启软件！\n原数据库保存在："));
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(receiptsIn(live()), 0);
    // The title comes from the template, which shows the template was copied.
    QCOMPARE(m_folder->rows("select titleSet from USER_SET")[0][0], "模板");
    QCOMPARE(keptLedgers().size(), 1);
    QCOMPARE(receiptsIn(keptLedgers()[0]), 2);
}

void MaintenanceTest::freshLedgerWithoutTemplateMakesBoth()
{
    // No template exists here; the fresh start creates the live ledger and also writes the
    // template.
    const QString templatePath = QDir(m_folder->path()).filePath("newZVPrintData.nzvd");
    CReceiptBookDlg *main = openMainWindow();
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'r');
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(receiptsIn(live()), 0);
    // Without a template, the settings row takes built-in values, with the next number at 0000001.
    QCOMPARE(m_folder->rows("select NOSet, paperXSet from USER_SET")[0],
             (QStringList{"0000001", "192"}));
    QCOMPARE(receiptsIn(templatePath), 0);
    // value(0) gives an empty path when nothing was kept, and that path cannot count 2.
    QCOMPARE(receiptsIn(keptLedgers().value(0)), 2);
}

void MaintenanceTest::backupRefusesTheLiveLedger()
{
    CReceiptBookDlg *main = openMainWindow();
    QVERIFY(QFile::link(live(), file("link.zvd")));
    // Raw bytes before the attempts, to prove that no refused backup touched the file.
    const QByteArray before = fileBytes(live());
    // The same name in other letter case is refused too, and is never created.
    const QString otherCase = QDir(m_folder->path()).filePath("zvprintdata.ZVD");
    for (const QString &target : {live(), otherCase, file("link.zvd")}) {
        m_saveAnswer = target;
        chooseFromDataMenu(main, 'o');
    }
    QCOMPARE(m_boxes->texts(), QStringList(3, "试图把备份写到原数据库上,操作失败!"));
    QCOMPARE(fileBytes(live()), before);
    QVERIFY(!QFileInfo::exists(otherCase));
    QCOMPARE(receiptsIn(live()), 2);
}

void MaintenanceTest::ordinaryUserCannotRestoreOrStartAfresh()
{
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    addReceipts(1);
    CReceiptBookDlg *main = openMainWindow();
    // The right is lowered after the window opened, so the check happens when the entry is chosen.
    m_folder->session().userRight = QStringLiteral("普通用户");
    bool chooserOpened = false;
    // Replaced so the test can see whether the open chooser was asked at all.
    Choosers::setFileHook([&chooserOpened, this](const QString &, const QString &) {
        chooserOpened = true;
        return file("backup.zvd");
    });
    for (char entry : {'i', 'r'}) {
        // A Yes is queued in case a question appears; none is expected.
        m_boxes->answerNext(QMessageBox::Yes);
        chooseFromDataMenu(main, entry);
    }
    // Refused silently: no chooser, no box, no exit.
    QVERIFY(!chooserOpened);
    QVERIFY(m_boxes->requests().isEmpty());
    QVERIFY(m_exits.isEmpty());
    QCOMPARE(receiptsIn(live()), 3);
    // A backup stays open to everyone.
    m_saveAnswer = file("backup2.zvd");
    chooseFromDataMenu(main, 'o');
    QCOMPARE(m_boxes->texts(), QStringList{"数据库备份成功!"});
    QCOMPARE(receiptsIn(file("backup2.zvd")), 3);
}

void MaintenanceTest::freshLedgerKeepsTheUsers_data()
{
    QTest::addColumn<char>("entry");
    QTest::newRow("重新开始记账") << 'r';
    QTest::newRow("导入恢复数据库 of a ledger without users") << 'i';
}

void MaintenanceTest::freshLedgerKeepsTheUsers()
{
    QFETCH(char, entry);
    // The backup is taken before users are added, so it holds none.
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    m_openAnswer = file("backup.zvd");
    // Ids 3 and 8 are not consecutive, which checks that ids are kept rather than renumbered.
    m_folder->exec("insert into \"USER\" (userId, userName, power, code)"
                   " values (3, 'admin', '管理员', 'hash-a'), (8, '张三', '普通用户', 'hash-b')");
    // Whole rows with every column, taken before the action.
    const QList<QStringList> users = m_folder->rows("select * from \"USER\" order by userId");
    CReceiptBookDlg *main = openMainWindow();
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, entry);
    QCOMPARE(m_exits, QList<int>{0});
    // 'r' empties the receipts; 'i' brings back the backup's two.
    QCOMPARE(receiptsIn(live()), entry == 'r' ? 0 : 2);
    // The users survive unchanged in both cases, ids and codes included.
    QCOMPARE(m_folder->rows("select * from \"USER\" order by userId"), users);
}

void MaintenanceTest::restoreRefusesLedgersTheProgramCannotUse_data()
{
    const QString notALedger = "所选文件不是收款收据的数据库，不能用来恢复!";
    // changes are SQL statements run on a backup copy before it is offered; refusal is the start
    // of the expected box text, empty when the restore must succeed.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("refusal");
    // Only the receipt table is left.
    QTest::newRow("receipts only")
        << QStringList{"drop table \"USER\"",         "drop table USER_SET",
                       "drop table table2",           "drop table NReceitems",
                       "drop table RECEIVE_ITEMS",    "drop table NPEOPLE",
                       "drop table PAY_MODULE_ITEMS", "drop table COMPANY_ITEMS"}
        << notALedger;
    QTest::newRow("no remark column")
        << QStringList{"alter table NewReceipt drop column remark"} << notALedger;
    QTest::newRow("no next number column")
        << QStringList{"alter table USER_SET drop column NOSet"} << notALedger;
    QTest::newRow("users without their passwords")
        << QStringList{"alter table \"USER\" drop column code"} << notALedger;
    QTest::newRow("users without their rights")
        << QStringList{"alter table \"USER\" drop column power"} << notALedger;
    const QString otherTypes = "所选数据库的栏目类型与本程序的不同";
    // A table copied by create table as select keeps the columns but not the key or the declared
    // types, so the types differ.
    QTest::newRow("receipts without their key")
        << QStringList{"create table copied as select * from NewReceipt", "drop table NewReceipt",
                       "alter table copied rename to NewReceipt"}
        << otherTypes;
    // The old column stays under another name, so the difference lies only in NO's type.
    QTest::newRow("numbers as integers")
        << QStringList{"alter table NewReceipt rename column NO to oldNumber",
                       "alter table NewReceipt add column NO integer"}
        << otherTypes;
    QTest::newRow("no settings row") << QStringList{"delete from USER_SET"} << notALedger;
    // The letter case of column names does not matter: this restore succeeds.
    QTest::newRow("column names in another letter case")
        << QStringList{"alter table NewReceipt rename column NO to No",
                       "alter table NewReceipt rename column id to ID"}
        << QString();
    // "indexes" is a marker that the test turns into drop statements for every explicit index.
    QTest::newRow("an earlier version's, without indexes") << QStringList{"indexes"} << QString();
}

void MaintenanceTest::restoreRefusesLedgersTheProgramCannotUse()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, refusal);
    const QString source = file("source.zvd");
    QVERIFY(StoreMaintenance::backup(live(), source));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "source");
        db.setDatabaseName(source);
        QVERIFY(db.open());
        QStringList statements = changes;
        // Only indexes with SQL text are dropped; automatic indexes for keys have null sql and
        // cannot be dropped.
        if (changes == QStringList{"indexes"}) {
            QSqlQuery indexes(db);
            QVERIFY(indexes.exec("select name from sqlite_master where type = 'index'"
                                 " and sql is not null"));
            statements.clear();
            while (indexes.next())
                statements << "drop index " + indexes.value(0).toString();
            // There must be at least one, or the row would test nothing.
            QVERIFY(!statements.isEmpty());
        }
        for (const QString &change : statements)
            QVERIFY2(QSqlQuery(db).exec(change), qPrintable(change));
    }
    QSqlDatabase::removeDatabase("source");
    // The live ledger now has three receipts, so a refused restore shows as the count staying at
    // three.
    addReceipts(1);
    CReceiptBookDlg *main = openMainWindow();
    m_openAnswer = source;
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'i');
    if (refusal.isEmpty()) {
        QCOMPARE(m_exits, QList<int>{0});
        QCOMPARE(receiptsIn(live()), 2);
        // Ids and numbers come from the backup: two rows, both numbered 1, with their ids kept.
        QCOMPARE(m_folder->rows("select id, NO from NewReceipt order by id"),
                 (QList<QStringList>{{"1", "1"}, {"2", "1"}}));
    } else {
        // A single box: the refusal comes before the overwrite question.
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY2(m_boxes->texts()[0].startsWith(refusal), qPrintable(m_boxes->texts()[0]));
        QVERIFY(m_exits.isEmpty());
        QCOMPARE(receiptsIn(live()), 3);
    }
}

void MaintenanceTest::withoutATrashTheReplacedLedgerStaysBesideIt()
{
    // A plain file where the data folder would go, so no folder can be created under it.
    QFile blocker(file("data"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // the data folder cannot be made
    blocker.close();
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    addReceipts(1);
    CReceiptBookDlg *main = openMainWindow();
    m_openAnswer = file("backup.zvd");
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'i');
    QCOMPARE(m_exits, QList<int>{0});
    const QStringList kept =
        QDir(m_folder->path()).entryList({"ZVPrintData 替换前 *.zvd"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(receiptsIn(QDir(m_folder->path()).filePath(kept[0])), 3);
    // No folder was created in the program folder either.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(m_boxes->texts().last(), "数据库恢复成功!\n请重新运行程序!\n原数据库保存在：\n" +
                                          QDir(m_folder->path()).filePath(kept[0]));
}

void MaintenanceTest::cancelledRestoreChangesNothing()
{
    // A recursive CTE inserts 50000 numbered receipts, so the restore runs long enough to be
    // cancelled.
    m_folder->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000)"
                   " insert into NewReceipt (NO, Ndate, name, money, standby1)"
                   " select printf('%07d', i), '2016-05-20 08:00:00', '张三', i, '' from n");
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    // The live ledger is emptied, so any partial copy would show as a non-zero count.
    m_folder->exec("delete from NewReceipt");
    CReceiptBookDlg *main = openMainWindow();
    m_openAnswer = file("backup.zvd");
    m_boxes->answerNext(QMessageBox::Yes);
    ProgressCanceller canceller;
    chooseFromDataMenu(main, 'i');
    // Cancelled exactly once, after the question was answered.
    QCOMPARE(canceller.cancelled(), 1);
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY(m_boxes->texts()[0].startsWith(
        "进行数据恢复操作后，现有数据将会被全部覆盖，是否继续数据恢复操作？"));
    QVERIFY(m_exits.isEmpty());
    QCOMPARE(receiptsIn(live()), 0);
    QVERIFY(keptLedgers().isEmpty());
    // No .restoring work file is left behind.
    QCOMPARE(QDir(m_folder->path()).entryList({"*.restoring"}, QDir::Files), QStringList());
}

void MaintenanceTest::enterOnTheRealQuestionReplacesNothing_data()
{
    QTest::addColumn<char>("entry");
    // question is the start of the text of the box that Enter is pressed on.
    QTest::addColumn<QString>("question");
    QTest::newRow("重新开始记账") << 'r' << "重新记账会清空帐本中所有记录";
    QTest::newRow("导入恢复数据库") << 'i' << "进行数据恢复操作后，现有数据将会被全部覆盖";
}

void MaintenanceTest::enterOnTheRealQuestionReplacesNothing()
{
    QFETCH(char, entry);
    QFETCH(QString, question);
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    addReceipts(1);
    m_openAnswer = file("backup.zvd");
    CReceiptBookDlg *main = openMainWindow();
    // Enter on the question must leave the ledger, the exits and the kept files as they were.
    const QString asked = enterOnTheRealBox([&] { chooseFromDataMenu(main, entry); });
    QVERIFY2(asked.startsWith(question), qPrintable(asked));
    QVERIFY(m_exits.isEmpty());
    QCOMPARE(receiptsIn(live()), 3);
    QVERIFY(keptLedgers().isEmpty());
}

void MaintenanceTest::restoreSaysWhatItTakesAwayAndNeverGivesANumberTwice()
{
    // Emptied, so the other copy numbers from 0000001.
    m_folder->exec("delete from NewReceipt");
    QCOMPARE(saveInAnotherCopy(2), (QStringList{"0000001", "0000002"}));
    CReceiptBookDlg *main = openMainWindow();
    m_saveAnswer = file("backup.zvd");
    chooseFromDataMenu(main, 'o');
    // Three more receipts after the backup; these are the ones the restore takes away.
    QCOMPARE(saveInAnotherCopy(3), (QStringList{"0000003", "0000004", "0000005"}));
    // Earlier boxes are cleared, so the question is at index 0.
    m_boxes->clear();
    m_openAnswer = file("backup.zvd");
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'i');
    QCOMPARE(m_boxes->texts().size(), 2);
    const QString question = m_boxes->texts()[0];
    // The question gives the count, the first and last numbers, and the latest date of the
    // receipts that would leave.
    QVERIFY2(question.contains("现有帐本中有 3 张收据不在所选数据库中（编号 0000003 至 0000005，"
                               "最近一张的日期 2016-05-20）"),
             qPrintable(question));
    // It also names the folder of the current ledger.
    QVERIFY(question.contains(m_folder->path()));
    const QStringList kept = keptLedgers();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(m_boxes->texts()[1], "数据库恢复成功!\n请重新运行程序!\n原数据库保存在：\n" + kept[0]);
    QCOMPARE(receiptsIn(kept[0]), 5);
    QCOMPARE(receiptsIn(live()), 2);

    // The next start goes on after the moved receipts, and the audit names where they are.
    QCOMPARE(saveInAnotherCopy(1), QStringList{"0000006"});
    // An audit over the whole year lists the three as missing, each with the path of the kept
    // ledger.
    const std::optional<std::vector<QStringList>> findings =
        NumberAudit::findings(QDate(2016, 1, 1), QDate(2016, 12, 31));
    QVERIFY(findings);
    QStringList missing;
    for (const QStringList &row : *findings) {
        if (row[NumberAudit::Finding] == NumberAudit::Missing)
            missing << row[NumberAudit::Number] + " " + row[NumberAudit::Detail];
    }
    const QString where = " 恢复备份时移出，见 " + kept[0];
    QCOMPARE(missing, (QStringList{"0000003" + where, "0000004" + where, "0000005" + where}));
}

void MaintenanceTest::restoreWhileAnotherCopySavesLosesNoAcknowledgedReceipt()
{
    m_folder->exec("delete from NewReceipt");
    CReceiptBookDlg *main = openMainWindow();
    // Three receipts from another copy first, so the backup holds some.
    QVERIFY(!saveInAnotherCopy(3).isEmpty());
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    QProcess clerk;
    clerk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Enough receipts to outlast several restores on a loaded machine.
    clerk.start(QStringLiteral(ZHELVO_SAVE_RECEIPTS), {QStringLiteral("1000")});
    QVERIFY(clerk.waitForStarted());
    m_openAnswer = file("backup.zvd");
    int restores = 0;
    // Restores repeatedly while the helper is still saving: at most ten times, 30 ms apart.
    while (clerk.state() == QProcess::Running && restores < 10) {
        QTest::qWait(30);
        m_boxes->answerNext(QMessageBox::Yes);
        chooseFromDataMenu(main, 'i');
        ++restores;
    }
    // If the helper outlived the loop, waits up to two minutes for it.
    QVERIFY(clerk.state() == QProcess::NotRunning || clerk.waitForFinished(120000));
    QCOMPARE(clerk.exitCode(), 0);
    // At least three restores must have gone through; otherwise the recorded boxes are printed.
    QVERIFY2(m_exits.size() >= 3, qPrintable(m_boxes->texts().join(" | ")));
    const QStringList acknowledged =
        QString::fromUtf8(clerk.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The helper printed one distinct number for each save it saw succeed.
    QCOMPARE(acknowledged.size(), 1000);
    QCOMPARE(QSet<QString>(acknowledged.begin(), acknowledged.end()).size(), 1000);
    QSet<QString> kept;
    // Numbers are gathered from every kept ledger plus the live one.
    const QStringList ledgers = keptLedgers() << live();
    for (const QString &ledger : ledgers) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "kept");
        db.setDatabaseName(ledger);
        QVERIFY(db.open());
        QSqlQuery numbers(db);
        QVERIFY(numbers.exec("select NO from NewReceipt"));
        while (numbers.next())
            kept << numbers.value(0).toString();
        // The handle is closed and released before removeDatabase, so the connection name can be
        // reused for the next file.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("kept");
    }
    for (const QString &number : acknowledged)
        QVERIFY2(kept.contains(number), qPrintable(number + " is in no ledger"));
    // The live ledger holds no number twice.
    QCOMPARE(m_folder->rows("select count(*) - count(distinct NO) from NewReceipt"),
             QList<QStringList>{{"0"}});
}

void MaintenanceTest::restoredLedgerBehindItsOwnReceiptsCountsOnPastThem()
{
    m_folder->exec("delete from NewReceipt");
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    // The backup holds receipts 0000004 and 0000005, but its next number says 0000001.
    changeFile(file("backup.zvd"),
               {"insert into NewReceipt (NO, Ndate, name, money, standby1) values"
                " ('0000004', '2016-05-20 08:00:00', '张三', 5, '0'),"
                " ('0000005', '2016-05-20 08:00:00', '李四', 5, '0')",
                "update USER_SET set NOSet = '0000001'"});
    CReceiptBookDlg *main = openMainWindow();
    m_openAnswer = file("backup.zvd");
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'i');
    QCOMPARE(m_exits, QList<int>{0});
    // After the restore, the next number is moved past the highest receipt, to 0000006.
    QCOMPARE(m_folder->rows("select NOSet from USER_SET"), QList<QStringList>{{"0000006"}});
    QCOMPARE(saveInAnotherCopy(1), QStringList{"0000006"});
}

void MaintenanceTest::restoreAsksBeforeALogThatDoesNotCheckOut()
{
    m_folder->exec("delete from NewReceipt");
    // The other copy's saves leave OperationLog rows; record 1 is then altered in the backup.
    QCOMPARE(saveInAnotherCopy(2).size(), 2);
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    changeFile(file("backup.zvd"), {"update OperationLog set userName = '改过' where id = 1"});
    CReceiptBookDlg *main = openMainWindow();
    m_openAnswer = file("backup.zvd");
    // No to the log question stops the restore before the overwrite question.
    m_boxes->answerNext(QMessageBox::No);
    chooseFromDataMenu(main, 'i');
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY2(m_boxes->texts()[0].startsWith("所选数据库的操作记录核对不符：第 1 号记录不符"),
             qPrintable(m_boxes->texts()[0]));
    QVERIFY(m_exits.isEmpty());
    QVERIFY(keptLedgers().isEmpty());

    // Two Yes answers: one for the log question, one for the overwrite question.
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'i');
    QCOMPARE(m_exits, QList<int>{0});
}

void MaintenanceTest::restoreOfAFileAnotherProgramHoldsSaysItIsBusy()
{
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    CReceiptBookDlg *main = openMainWindow();
    // Holds a lock on the backup for the rest of the test; the restore reports the file busy, with
    // its path, and asks nothing.
    const LedgerLockHolder holder(file("backup.zvd"));
    QVERIFY(holder.isHolding());
    m_openAnswer = file("backup.zvd");
    chooseFromDataMenu(main, 'i');
    QCOMPARE(m_boxes->texts(),
             QStringList{"所选文件正被另一个程序使用，请稍后再试。\n" + file("backup.zvd")});
    QVERIFY(m_exits.isEmpty());
}

void MaintenanceTest::ledgersWorkFilesAreRefusedAsSourcesAndTargets_data()
{
    QTest::addColumn<QString>("suffix");
    // The SQLite journal and write-ahead-log suffixes, plus the .restoring and .fresh work files
    // beside the ledger.
    for (const char *suffix : {"-journal", "-wal", ".restoring", ".fresh"})
        QTest::newRow(suffix) << QString(suffix);
}

void MaintenanceTest::ledgersWorkFilesAreRefusedAsSourcesAndTargets()
{
    QFETCH(QString, suffix);
    // The live path plus a suffix; a backup is copied there, so the file is a valid ledger.
    const QString workFile = live() + suffix;
    QVERIFY(StoreMaintenance::backup(live(), workFile));
    CReceiptBookDlg *main = openMainWindow();
    m_openAnswer = workFile;
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(main, 'i');
    m_saveAnswer = workFile;
    chooseFromDataMenu(main, 'o');
    // Both are refused with the same messages used for the live ledger itself.
    QCOMPARE(m_boxes->texts(), (QStringList{"试图用原数据库进行恢复,操作失败!",
                                            "试图把备份写到原数据库上,操作失败!"}));
    // SQLite itself clears a journal or log that is none of the ledger's.
    if (suffix.startsWith('.'))
        QVERIFY(QFileInfo::exists(workFile));
    QVERIFY(m_exits.isEmpty());
}

void MaintenanceTest::cancelWhileTheRowsAreReplacedChangesNothingAndSaysNothing()
{
    // The clerk cancels once the copy is done and the ledger's rows are being replaced: the
    // replaced ledger's copy is there by then.
    class CancelOnceKept : public WorkProgress
    {
    public:
        explicit CancelOnceKept(const QString &folder) : m_folder(folder) {}
        // Returns false from the first call that finds a kept ledger in the folder, and on every
        // call after it.
        bool advance(qint64, qint64) override
        {
            // Sticky: once set, it stays true even if the kept file disappears later.
            m_cancelled =
                m_cancelled || !QDir(m_folder).entryList({"ZVPrintData 替换前 *.zvd"}).isEmpty();
            return !m_cancelled;
        }
        bool cancelled() const { return m_cancelled; }

    private:
        QString m_folder;
        bool m_cancelled = false;
    };
    m_folder->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000)"
                   " insert into NewReceipt (NO, Ndate, name, money, standby1)"
                   " select printf('%07d', i), '2016-05-20 08:00:00', '张三', i, '' from n");
    QVERIFY(StoreMaintenance::backup(live(), file("backup.zvd")));
    // init's two receipts have ids 1 and 2 and the 50000 have ids 3 to 50002, so removing even ids
    // leaves 25001 odd ones, the count expected below.
    m_folder->exec("delete from NewReceipt where id % 2 = 0");
    CancelOnceKept progress(m_folder->path());
    // Called directly, without the window, so no question box is involved.
    const StoreMaintenance::Outcome outcome =
        StoreMaintenance::restore("admin", live(), file("backup.zvd"), progress);
    QVERIFY(progress.cancelled());
    QVERIFY(!outcome.done);
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(" | ")));
    // The live ledger is exactly as it was before the restore.
    QCOMPARE(receiptsIn(live()), 25001);
    QVERIFY(keptLedgers().isEmpty());
    QCOMPARE(QDir(m_folder->path()).entryList({"*.restoring"}, QDir::Files), QStringList());
}

// Generates main(), which creates the application object and runs every test slot of
// MaintenanceTest.
QTEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
