/*
 * Tests the ledger when several programs share one store, mostly on a server engine: concurrent
 * numbering, interrupted and held-up saves, stored text, copying a file ledger to a server, backup
 * and restore, command-line setup and the server-kept operation log. Other machines are separate
 * processes started from the ZHELVO_SAVE_RECEIPTS and ZHELVO_PROGRAM paths, or Machine objects
 * with configurations of their own. Tests that need the server skip on the file engine;
 * ZHELVO_TEST_ENGINE is switched briefly to build a fixture on the other engine and then set back.
 */
#include "TestSupport.h"

#include "core/audit/LogChain.h"
#include "core/audit/LogKey.h"
#include "core/audit/OperationLog.h"
#include "core/base/Notices.h"

#include "core/maintenance/ProgramExit.h"
#include "core/maintenance/StoreMaintenance.h"
#include "core/receipts/ReceiptStore.h"
#include "core/store/ClerkLogin.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreCopy.h"
#include "core/store/StoreDialect.h"
#include "core/store/StoreSchema.h"
#include "gui/controls/Choosers.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/settings/LedgerMaintenance.h"

#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// Starts the saving program as a separate process that saves the given number of receipts; its
// error output is forwarded to the test's, and the caller waits for or kills it.
std::unique_ptr<QProcess> startSaving(int receipts)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->start(QStringLiteral(ZHELVO_SAVE_RECEIPTS), {QString::number(receipts)});
    return client;
}

// Another machine saves the receipts and is done.
bool savedElsewhere(int receipts)
{
    const std::unique_ptr<QProcess> client = startSaving(receipts);
    // Waits at most 30 s; a timeout or a nonzero exit counts as failure.
    return client->waitForFinished(30000) && client->exitCode() == 0;
}

// The libpq connection string of a server entry, as an office types it.
QString connectionString(const DataSource::Entry &server)
{
    // The last arg call fills %3 and %4 together: host db, port 5432, user zv and database ledger
    // give "host=db port=5432 user=zv dbname=ledger".
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(server.host)
        .arg(server.port)
        .arg(server.user, server.database);
}

// The folder's session made an administrator's, and its main window shown.
void showAsAdministrator(ProgramFolderFixture &folder, CReceiptBookDlg &window)
{
    folder.session().userName = QStringLiteral("admin");
    folder.session().userRight = QStringLiteral("管理员");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

int storedCount(const ProgramFolderFixture &folder)
{
    // value(0).value(0) is empty, so 0, when the query returns no row.
    return folder.rows("select count(*) from NewReceipt").value(0).value(0).toInt();
}

// The stored numbers are 1 to `count` with seven digits, each once, and the store's next number
// follows the highest.
void verifyNumbering(const ProgramFolderFixture &folder, int count)
{
    QStringList numbers;
    for (const QStringList &row : folder.rows("select NO from NewReceipt"))
        numbers << row.value(0);
    // Text order equals numeric order here because every number has seven digits; e.g. count 3
    // expects 0000001, 0000002, 0000003 and NOSet 0000004.
    std::sort(numbers.begin(), numbers.end());
    QStringList expected;
    for (int number = 1; number <= count; ++number)
        expected << QString::asprintf("%.7d", number);
    QCOMPARE(numbers, expected);
    QCOMPARE(folder.rows("select NOSet from USER_SET where id = 1"),
             (QList<QStringList>{{QString::asprintf("%.7d", count + 1)}}));
}

// Every row of every table, column by column, in key or list order.
QList<QStringList> everyRow(const ProgramFolderFixture &folder, const DataSource::Entry &store)
{
    // Each table's rows follow a row holding its query text, so a mismatch shows which table
    // differs.
    const QStringList tables = {"NewReceipt order by id", "\"USER\" order by userId",
                                "USER_SET order by id", "table2"};
    QList<QStringList> rows;
    for (const QString &table : tables)
        rows << QStringList{table} << folder.rows(QStringLiteral("select * from ") + table);
    for (const char *list :
         {"NReceitems", "RECEIVE_ITEMS", "NPEOPLE", "PAY_MODULE_ITEMS", "COMPANY_ITEMS"})
        rows << QStringList{QLatin1String(list)}
             << folder.rows(QStringLiteral("select items from %1 order by %2")
                                .arg(QLatin1String(list), StoreDialect::listOrder(store)));
    return rows;
}

// A folder store with a row of every kind: awkward receipts with gaps in their ids, users,
// settings, lists in an order of their own.
void fillEveryKind(const ProgramFolderFixture &folder)
{
    // The receipts cover a doubled quote, a number that is not seven digits, a non-standard date,
    // NULLs and zero money, with ids 3 and 7 leaving gaps.
    folder.exec("insert into NewReceipt (id, NO, Ndate, name, Nitems, payMoudle, money, company,"
                " Naccountant, remark, standby1) values (3, '0000003', '2016-05-03 10:00:00',"
                " 'O''Brien', '房租', '现金', 12.5, '某某公司', '李四', '100%', ''),"
                " (7, 'A-7', '2016年5月3日', '张三', '', '转账', 0, NULL, '', NULL, '0')");
    folder.exec(
        "insert into \"USER\" (userId, userName, power, code) values (5, '张三', '1', 'x')");
    folder.exec("update USER_SET set companySet = '某某公司', NOSet = '0000008', paperSet = 2");
    folder.exec("insert into table2 (row1, row2, row3, row4, row5, row6, row7)"
                " values ('1', 'PDF', '10', '20', '3', '1', '')");
    for (const char *item : {"水费", "房租", "押金"})
        folder.exec("insert into NReceitems (items) values (?)", {QString::fromUtf8(item)});
    folder.exec("insert into COMPANY_ITEMS (items) values ('某某公司')");
}

// The server's statement bound set to 2 s, as an office may set it, while the test runs.
class ShortStatementBound
{
public:
    ShortStatementBound()
    {
        // sync writes the user-scope INI file at once, so the value is on disk before anything
        // else starts; the destructor removes the whole Server group.
        m_configuration.setValue("Server/StatementTimeout", 2);
        m_configuration.sync();
    }
    ~ShortStatementBound() { m_configuration.remove("Server"); }

private:
    QSettings m_configuration{QSettings::IniFormat, QSettings::UserScope, "Zhelvo", "zhelvo"};
};

// Another session takes the settings table (and with it the numbering) and holds it for the
// seconds given.
std::unique_ptr<QProcess> holdSettingsTable(const ProgramFolderFixture &folder, int seconds)
{
    auto holder = std::make_unique<QProcess>();
    holder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder->setWorkingDirectory(folder.path()); // an earlier test's folder may be gone
    // psql takes an exclusive lock on USER_SET inside a transaction that sleeps and then rolls
    // back, so it changes nothing it holds.
    holder->start("psql", {connectionString(folder.storeEntry()), "-c",
                           QStringLiteral("begin; lock table USER_SET in exclusive mode;"
                                          " select pg_sleep(%1); rollback;")
                               .arg(seconds)});
    // Matched in lower case because PostgreSQL folds unquoted identifiers such as USER_SET to
    // lower case.
    const QString held = "select count(*) from pg_locks l join pg_class c on c.oid = l.relation"
                         " where c.relname = 'user_set' and l.mode = 'ExclusiveLock' and l.granted";
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms until the lock shows as granted, giving up after 10 s, so the caller
    // normally acts once the lock is held.
    while (folder.rows(held) != QList<QStringList>{{"1"}} && waited.elapsed() < 10000)
        QTest::qWait(50);
    return holder;
}

// The connection line --setup-server prints for the machines.
QString clerkLine(const QString &output)
{
    const QRegularExpressionMatch line =
        QRegularExpression("zhelvo --use-server \"([^\"]+)\"").match(output);
    // Empty when the output has no such line.
    return line.captured(1);
}

// Saves on each machine, then checks the log from each: one chain, every number once.
void verifyMachinesShareOneLog(const std::vector<std::unique_ptr<Machine>> &machines,
                               const ProgramFolderFixture &folder)
{
    for (const auto &machine : machines) {
        const Machine::Ran saved = machine->run(ZHELVO_SAVE_RECEIPTS, {"3"});
        QVERIFY2(saved.status == 0, qPrintable(saved.errors));
    }
    for (const auto &machine : machines) {
        const Machine::Ran verified = machine->run(ZHELVO_PROGRAM, {"--verify-log"});
        QCOMPARE(verified.output.trimmed(), "记录完整");
        QCOMPARE(verified.status, 0);
        // No machine keeps a key file of its own.
        QCOMPARE(machine->keyFiles(), QStringList());
    }
    // Three receipts per machine: two machines give 0000001 to 0000006 and NOSet 0000007.
    verifyNumbering(folder, 3 * int(machines.size()));
}

} // namespace

// Several clerks saving into one store at the same moment.
class SharedStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void clientsSavingAtOnceGetDistinctConsecutiveNumbers();
    void killedClientLeavesNoHalfReceipt();
    void correctionWhileAnotherMachineSavesKeepsTheNumbering();
    void typedNumberNeverTakesAnotherMachinesNumber();
    void saveHeldUpOnTheServerFailsAndKeepsTheForm();
    void storedTextIsWhatTheClerkSees();
    void newServerStoreHasTheRowsOfANewFile();
    void copyToServerKeepsEveryRow();
    void backupOfAServerLedgerIsAStoreFile();
    void backupThenRestoreKeepsEveryRow();
    void backupWhileClerksSaveIsOneSnapshot();
    void restoreAndFreshLedgerAreRefusedOnAServer();
    void commandLineNamesTheServerOnlyWhenItAnswers();
    void copyToServerShowsItsProgressOnTheTerminal();
    void machinesStartingAtOnceMakeOneSchema();
    void serverFailuresAreSaidInChinese();
    void openFailuresAreSaidInChinese_data();
    void openFailuresAreSaidInChinese();
    void frozenServerFailsTheSaveWithinItsBoundWhileTheWindowPaints();
    void setUpOnceThenEveryMachineSavesAndNoneRewritesTheLog();
    void oneLoginForEverythingNeedsNoFileCopied();
    void logTheMachinesKeptIsHandedToTheServerWhereItsKeyIs();
    void settingsSayWhenTheLogIsOnlyAsStrongAsTheLogin();
    void serverLogIgnoresFunctionsPlantedBesideIt();
};

void SharedStoreTest::clientsSavingAtOnceGetDistinctConsecutiveNumbers()
{
    ProgramFolderFixture folder;
    std::vector<std::unique_ptr<QProcess>> clients;
    // Four processes saving 250 each at once must end with 0000001 to 0001000 each once and NOSet
    // 0001001: no number given twice and none skipped.
    for (int i = 0; i < 4; ++i)
        clients.push_back(startSaving(250));
    for (const auto &client : clients) {
        QVERIFY(client->waitForFinished(120000));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);
    }
    verifyNumbering(folder, 1000);
}

void SharedStoreTest::killedClientLeavesNoHalfReceipt()
{
    ProgramFolderFixture folder;
    std::unique_ptr<QProcess> client = startSaving(100000);
    // At least 50 stored first, so the kill lands while the process is saving.
    QTRY_VERIFY_WITH_TIMEOUT(storedCount(folder) >= 50, 30000);
    // On Unix kill sends SIGKILL, so the process cannot finish what it was doing; the numbering
    // check below then finds no receipt without its number step and no step without its receipt.
    client->kill();
    QVERIFY(client->waitForFinished(10000));
    const int stored = storedCount(folder);
    verifyNumbering(folder, stored);
    // The next clerk goes on where the killed one stopped.
    QVERIFY(savedElsewhere(5));
    verifyNumbering(folder, stored + 5);
}

void SharedStoreTest::correctionWhileAnotherMachineSavesKeepsTheNumbering()
{
    ProgramFolderFixture folder;
    MessageBoxRecorder boxes;
    QVERIFY(savedElsewhere(3));
    CReceiptBookDlg window(folder.session(), folder.settings());
    showAsAdministrator(folder, window);
    auto *list = window.findChild<CSortListCtrl *>("1000");
    // A double-click on the first row's second column opens that receipt for correction.
    doubleClick(list->viewport(), list->visualRect(list->model()->index(0, 1)).center());
    QVERIFY(inModifyMode(&window));
    // Another machine saves while the clerk corrects the first receipt.
    QVERIFY(savedElsewhere(5));
    QLineEdit *payer = window.findChild<QComboBox *>("1037")->lineEdit();
    payer->clear();
    typeInto(payer, QStringLiteral("更正"));
    chooseFromSaveMenu(&window, 's');
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(folder.rows("select name from NewReceipt where id = 1"),
             (QList<QStringList>{{"更正"}}));
    // 3 + 5 receipts saved elsewhere make NOSet 0000009: the correction takes no number, and the
    // form then shows the store's current next number rather than the one it held when opened.
    QCOMPARE(folder.rows("select NOSet from USER_SET where id = 1"),
             (QList<QStringList>{{"0000009"}}));
    QCOMPARE(window.findChild<QLineEdit *>("1027")->text(), "0000009");
    QVERIFY(savedElsewhere(2));
    // Ten numbers in all, with no gap or repeat.
    verifyNumbering(folder, 10);
}

void SharedStoreTest::typedNumberNeverTakesAnotherMachinesNumber()
{
    ProgramFolderFixture folder;
    MessageBoxRecorder boxes;
    QVERIFY(savedElsewhere(5));
    CReceiptBookDlg window(folder.session(), folder.settings());
    showAsAdministrator(folder, window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *number = window.findChild<QLineEdit *>("1027");
    // Five receipts were saved elsewhere, so the form offers 0000006.
    QCOMPARE(number->text(), "0000006");
    // Another machine saves two receipts while the clerk types a number it has just given out.
    QVERIFY(savedElsewhere(2));
    // Types the number and an amount of 5, then saves through the save menu.
    const auto saveWithNumber = [&](const QString &typed) {
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, typed);
        auto *amount = window.findChild<QLineEdit *>("1023");
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, "5");
        chooseFromSaveMenu(&window, 's');
    };
    saveWithNumber("0000007");
    QCOMPARE(boxes.texts(),
             QStringList{"收据编号 0000007 已被使用（2016-05-20 张三），请换一个编号。"});
    QCOMPARE(storedCount(folder), 7);
    // A number behind the store's next is free once its receipt went; the next stays ahead.
    folder.exec("delete from NewReceipt where NO = '0000003'");
    // With 0000003 deleted, saving it succeeds with no further box, and NOSet stays 0000008
    // because the number lies behind it.
    saveWithNumber("0000003");
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(folder.rows("select NOSet from USER_SET where id = 1")[0][0], "0000008");
    QVERIFY(savedElsewhere(2));
    // 0000003 filled again plus two more give 0000001 to 0000009.
    verifyNumbering(folder, 9);
}

void SharedStoreTest::saveHeldUpOnTheServerFailsAndKeepsTheForm()
{
    if (!onServerEngine())
        QSKIP("a statement held up on the server");
    ProgramFolderFixture folder;
    // The statement bound of 2 s, while the holder below keeps the numbering lock for 20 s.
    const ShortStatementBound bound;
    MessageBoxRecorder boxes;
    CReceiptBookDlg window(folder.session(), folder.settings());
    showAsAdministrator(folder, window);
    // Another session holds the settings table for 20 s, as a server that stopped answering.
    const std::unique_ptr<QProcess> holder = holdSettingsTable(folder, 20);
    QLineEdit *payer = window.findChild<QComboBox *>("1037")->lineEdit();
    typeInto(payer, QStringLiteral("张三"));
    window.findChild<QLineEdit *>("1023")->setText("5");
    // The save waits on the lock until the server's bound ends the statement.
    chooseFromSaveMenu(&window, 's');
    // Killed only after the save returns, so the lock was held throughout.
    holder->kill();
    holder->waitForFinished();
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(boxes.texts()[0], Notices::ServerTooSlow);
    // The message shown is ServerTooSlow, with the driver's statement timeout text in its details.
    QVERIFY2(boxes.requests()[0].details.contains("statement timeout"),
             qPrintable(boxes.requests()[0].details));
    // The form keeps what was typed, and nothing was stored.
    QCOMPARE(payer->text(), "张三");
    QCOMPARE(storedCount(folder), 0);
}

void SharedStoreTest::storedTextIsWhatTheClerkSees()
{
    ProgramFolderFixture folder;
    MessageBoxRecorder boxes;
    CReceiptBookDlg window(folder.session(), folder.settings());
    showAsAdministrator(folder, window);
    QLineEdit *payer = window.findChild<QComboBox *>("1037")->lineEdit();
    // A NUL and other controls, and a lone half of a surrogate pair, pasted among the letters.
    payer->setText(QStringLiteral("王") + QChar(0) + QStringLiteral("五") + QChar(1) + QChar(0x1b) +
                   QChar(0xd800) + QStringLiteral("A") + QChar(0x9f) + QStringLiteral("B"));
    window.findChild<QPlainTextEdit *>("1007")->setPlainText(
        QStringLiteral("第一行\r第二行\r\n\t完"));
    window.findChild<QLineEdit *>("1023")->setText("5");
    chooseFromSaveMenu(&window, 's');
    QCOMPARE(boxes.texts(), QStringList());
    // Control characters and the lone surrogate are dropped, leaving only the visible letters; a
    // bare \r and \r\n both become \n, while the tab is kept.
    QCOMPARE(folder.rows("select name, remark from NewReceipt"),
             (QList<QStringList>{{"王五AB", "第一行\n第二行\n\t完"}}));
}

void SharedStoreTest::newServerStoreHasTheRowsOfANewFile()
{
    if (!onServerEngine())
        QSKIP("compares the server engine with a file");
    const ProgramFolderFixture server;
    const QList<QStringList> serverRows = everyRow(server, server.storeEntry());
    // The variable is switched only while the file fixture is built, then set back so the rest
    // runs on the server.
    qputenv("ZHELVO_TEST_ENGINE", "file");
    const ProgramFolderFixture file;
    qputenv("ZHELVO_TEST_ENGINE", "server");
    // A new server store and a new file store must hold the same rows, table by table.
    QCOMPARE(serverRows, everyRow(file, file.storeEntry()));
    QCOMPARE(serverRows.value(3).value(11), StoreSchema::FirstReceiptNumber);
}

void SharedStoreTest::copyToServerKeepsEveryRow()
{
    if (!onServerEngine())
        QSKIP("copies to the server engine");
    // The folder's ledger, on the engine of the folder.
    qputenv("ZHELVO_TEST_ENGINE", "file");
    QList<QStringList> copied;
    DataSource::Entry file;
    {
        const ProgramFolderFixture local;
        fillEveryKind(local);
        copied = everyRow(local, local.storeEntry());
        file = local.storeEntry();
        // Switched back before the server fixture is made, while local still exists as the copy's
        // source.
        qputenv("ZHELVO_TEST_ENGINE", "server");
        ProgramFolderFixture server;
        QString refused;
        const auto counts = StoreCopy::copy(file, server.storeEntry(), &refused);
        QVERIFY(counts);
        QCOMPARE(counts->first().table, "NewReceipt");
        // The two receipts of fillEveryKind are reported first, under NewReceipt.
        QCOMPARE(counts->first().rows, 2);
        QCOMPARE(everyRow(server, server.storeEntry()), copied);
        // The server's ids go on after the copied ones, and a second copy is refused.
        Receipt receipt;
        receipt.number = "0000008";
        receipt.amount = 100;
        const auto next = ReceiptStore::InsertReceipt(QStringLiteral("admin"), receipt,
                                                      server.settings().values(), "0000008");
        QVERIFY(next);
        // The copied ids went up to 7, so the next receipt gets id 8: the server's id sequence was
        // moved past them.
        QCOMPARE(next->id, 8);
        // A target that already holds receipts refuses a second copy, and the reason comes back
        // through refused.
        QVERIFY(!StoreCopy::copy(file, server.storeEntry(), &refused));
        QCOMPARE(refused, "目标数据库已有收据记录，不能复制。");
    }
}

void SharedStoreTest::backupOfAServerLedgerIsAStoreFile()
{
    if (!onServerEngine())
        QSKIP("backs up a server ledger");
    ProgramFolderFixture folder;
    fillEveryKind(folder);
    const QList<QStringList> stored = everyRow(folder, folder.storeEntry());
    const QString target = folder.filePath("备份.zvd");
    // The save chooser returns target instead of asking, until the hook is cleared.
    Choosers::setSaveHook([&target](const QString &, const QString &) { return target; });
    MessageBoxRecorder boxes;
    LedgerMaintenance::Backup(nullptr, folder.session());
    Choosers::setSaveHook({});
    QCOMPARE(boxes.texts(), QStringList{"数据库备份成功!"});
    // The copy, read as the folder's own store.
    qputenv("ZHELVO_TEST_ENGINE", "file");
    {
        // A fixture with no store of its own, whose store path receives the backup, so everyRow
        // reads the copy through the file engine.
        const ProgramFolderFixture reader(ProgramFolderFixture::Store::None);
        QVERIFY(QFile::copy(target, reader.storePath()));
        QCOMPARE(everyRow(reader, reader.storeEntry()), stored);
    }
    // Set back so later tests run on the server.
    qputenv("ZHELVO_TEST_ENGINE", "server");
}

void SharedStoreTest::backupThenRestoreKeepsEveryRow()
{
    if (onServerEngine())
        QSKIP("a server ledger is not restored here");
    ProgramFolderFixture folder;
    fillEveryKind(folder);
    folder.exec("update USER_SET set payeeSet = '李四', remarkSet = '备注', titleSet = '收据'");
    const QList<QStringList> stored = everyRow(folder, folder.storeEntry());
    const QString target = folder.filePath("备份.zvd");
    Choosers::setSaveHook([&target](const QString &, const QString &) { return target; });
    // The file chooser returns the same path, so the restore reads the backup just made.
    Choosers::setFileHook([&target](const QString &, const QString &) { return target; });
    QList<int> exits;
    // Records the exit status instead of ending the test process.
    ProgramExit::setHook([&exits](int status) { exits << status; });
    MessageBoxRecorder boxes;
    folder.session().userRight = QStringLiteral("管理员");
    LedgerMaintenance::Backup(nullptr, folder.session());
    // Everything changes after the backup.
    folder.exec("delete from NewReceipt");
    folder.exec("delete from \"USER\"");
    folder.exec("update USER_SET set companySet = '', NOSet = '0000001'");
    folder.exec("delete from NReceitems");
    // Yes answers the restore's confirmation.
    boxes.answerNext(QMessageBox::Yes);
    LedgerMaintenance::Restore(nullptr, folder.session());
    Choosers::setSaveHook({});
    Choosers::setFileHook({});
    ProgramExit::setHook({});
    // The restore asks for exactly one exit, with status 0, and the rows are back as backed up.
    QCOMPARE(exits, QList<int>{0});
    QCOMPARE(everyRow(folder, folder.storeEntry()), stored);
}

void SharedStoreTest::backupWhileClerksSaveIsOneSnapshot()
{
    if (!onServerEngine())
        QSKIP("a file ledger's backup is one statement");
    ProgramFolderFixture folder;
    std::vector<std::unique_ptr<QProcess>> clerks;
    for (int i = 0; i < 3; ++i)
        clerks.push_back(startSaving(100000));
    // At least 20 stored before the first backup, so the clerks are saving while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(storedCount(folder) >= 20, 30000);
    MessageBoxRecorder boxes;
    QStringList found;
    for (int i = 0; i < 5; ++i) {
        const QString target = folder.filePath(QStringLiteral("备份%1.zvd").arg(i));
        QVERIFY(StoreMaintenance::backupServer(folder.storeEntry(), target));
        // Each backup is opened as an SQLite database under the connection name backup.
        QSqlDatabase::addDatabase("QSQLITE", "backup").setDatabaseName(target);
        {
            QSqlDatabase db = QSqlDatabase::database("backup");
            QSqlQuery query(db);
            QVERIFY(query.exec("select max(NO), (select NOSet from USER_SET where id = 1)"
                               " from NewReceipt") &&
                    query.next());
            // The number following the highest stored one is paired with NOSet from the same file:
            // e.g. highest 0000042 with NOSet 0000043.
            found << nextReceiptNumber(query.value(0).toString()) + " " + query.value(1).toString();
        }
        // Called after db and query have left their scope, as Qt warns when a connection still in
        // use is removed.
        QSqlDatabase::removeDatabase("backup");
    }
    for (const auto &clerk : clerks) {
        clerk->kill();
        clerk->waitForFinished(10000);
    }
    for (const QString &pair : found) {
        const QStringList numbers = pair.split(' ');
        // The pair must match in each of the five backups, which holds only if receipts and the
        // settings row were read as one snapshot.
        QCOMPARE(numbers[1], numbers[0]);
    }
}

void SharedStoreTest::restoreAndFreshLedgerAreRefusedOnAServer()
{
    if (!onServerEngine())
        QSKIP("refused on a server ledger only");
    ProgramFolderFixture folder;
    fillEveryKind(folder);
    bool chooserOpened = false;
    Choosers::setFileHook([&chooserOpened](const QString &, const QString &) {
        chooserOpened = true;
        return QString();
    });
    MessageBoxRecorder boxes;
    // Both are refused with a message naming the server before any chooser opens.
    LedgerMaintenance::Restore(nullptr, folder.session());
    LedgerMaintenance::StartFresh(nullptr, folder.session());
    Choosers::setFileHook({});
    const QString server = folder.storeEntry().serverName();
    QCOMPARE(boxes.texts(),
             (QStringList{"帐本保存在共享服务器 " + server +
                              " 上，恢复数据库会清除所有电脑共用的帐本，不能在这里进行。",
                          "帐本保存在共享服务器 " + server +
                              " 上，重新记账会清除所有电脑共用的帐本，不能在这里进行。"}));
    QVERIFY(!chooserOpened);
    // The two receipts from fillEveryKind are still there.
    QCOMPARE(folder.rows("select count(*) from NewReceipt"), (QList<QStringList>{{"2"}}));
}

void SharedStoreTest::commandLineNamesTheServerOnlyWhenItAnswers()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    const ProgramFolderFixture folder;
    const DataSource::Entry server = folder.storeEntry();
    QTemporaryDir config;
    const auto zhelvo = [&config, &folder](const QStringList &arguments) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_HOME points the program's configuration at a temporary directory, leaving the
        // test's own untouched.
        environment.insert("XDG_CONFIG_HOME", config.path());
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(ZHELVO_PROGRAM), arguments);
        program.waitForFinished(30000);
        return program.exitCode();
    };
    const auto entry = [&config](const char *key) {
        // The entry is read from ODBC/odbc.ini under that directory, group ZVPrintData.
        QSettings odbc(config.path() + "/ODBC/odbc.ini", QSettings::IniFormat);
        return odbc.value(QStringLiteral("ZVPrintData/") + key).toString();
    };
    const QString address = connectionString(server);
    QCOMPARE(zhelvo({"--use-server", address}), 0);
    QCOMPARE(entry("Driver"), "QPSQL");
    QCOMPARE(entry("Database"), server.database);
    QCOMPARE(entry("Port"), QString::number(server.port));
    // A server that does not answer leaves the entry as it was.
    QCOMPARE(zhelvo({"--use-server", "host=127.0.0.1 port=1 dbname=x connect_timeout=2"}), 1);
    QCOMPARE(entry("Driver"), "QPSQL");
    // --use-local switches the entry to the folder's ZVPrintData.zvd file.
    QCOMPARE(zhelvo({"--use-local"}), 0);
    QCOMPARE(entry("Driver"), "QSQLITE");
    QCOMPARE(QDir::fromNativeSeparators(entry("Database")),
             QDir(folder.path()).filePath("ZVPrintData.zvd"));
}

void SharedStoreTest::copyToServerShowsItsProgressOnTheTerminal()
{
    if (!onServerEngine())
        QSKIP("copies to the server engine");
    // The folder's file ledger is built on the file engine, then the variable is set back.
    qputenv("ZHELVO_TEST_ENGINE", "file");
    const ProgramFolderFixture local;
    qputenv("ZHELVO_TEST_ENGINE", "server");
    fillEveryKind(local);
    // A recursive query adds 1000 receipts numbered 0000101 to 0001100 by printf('%07d', 100 + i);
    // with the two from fillEveryKind the server must end with 1002.
    local.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000)"
               " insert into NewReceipt (NO, Ndate, money, standby1)"
               " select printf('%07d', 100 + i), '2016-05-20 08:00:00', i, '' from n");
    for (const char *user : {"admin", "张三", "李四"})
        QVERIFY(OperationLog::record(user, {{LogAction::Login, 0, QString(), QString(), "{}"}}));
    const ProgramFolderFixture server;
    const DataSource::Entry target = server.storeEntry();
    QTemporaryDir config;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(local.path());
    program.start(QStringLiteral(ZHELVO_PROGRAM), {"--copy-to-server", connectionString(target)});
    QVERIFY(program.waitForFinished(60000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 0);
    // Progress goes to standard error, each update starting with \r to overwrite the last and the
    // final one ending in (100%).
    QVERIFY2(errors.contains("\r已复制的行:") && errors.endsWith("(100%)\n"), qPrintable(errors));
    QCOMPARE(storedCount(server), 1002);
    // The log came along with its key: the server's chain holds.
    const QByteArray ownConfig = qgetenv("XDG_CONFIG_HOME");
    // verify runs with the child's configuration directory, and the test's own is restored right
    // after.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const std::optional<LogChain::Verdict> verdict = LogChain::verify(target);
    qputenv("XDG_CONFIG_HOME", ownConfig);
    QVERIFY(verdict);
    QCOMPARE(verdict->text(), "记录完整");
    // All three log rows were checked and the chain is whole.
    QCOMPARE(verdict->rowsChecked, 3);
}

void SharedStoreTest::machinesStartingAtOnceMakeOneSchema()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    const ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    const DataSource::Entry server = folder.storeEntry();
    const QString address = connectionString(server);
    std::vector<std::unique_ptr<QTemporaryDir>> configs;
    std::vector<std::unique_ptr<QProcess>> machines;
    // Six processes, each with a configuration of its own, set up the same empty server at once.
    for (int i = 0; i < 6; ++i) {
        configs.push_back(std::make_unique<QTemporaryDir>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", configs.back()->path());
        machines.push_back(std::make_unique<QProcess>());
        machines.back()->setProcessEnvironment(environment);
        machines.back()->start(QStringLiteral(ZHELVO_PROGRAM), {"--use-server", address});
    }
    for (const auto &machine : machines) {
        QVERIFY(machine->waitForFinished(30000));
        const QByteArray errors = machine->readAllStandardError();
        // No server ERROR may reach standard error, and exactly one USER_SET row results.
        QVERIFY2(!errors.contains("ERROR"), errors.constData());
        QCOMPARE(machine->exitCode(), 0);
    }
    QCOMPARE(folder.rows("select count(*) from USER_SET"), (QList<QStringList>{{"1"}}));
}

void SharedStoreTest::serverFailuresAreSaidInChinese()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    const ProgramFolderFixture folder;
    MessageBoxRecorder boxes;
    // The connection is lost between two statements of one operation.
    {
        StoreConnection store;
        // The backend pid of this connection, so the session can be ended from another one.
        const std::optional<QStringList> backend = store.firstColumn("select pg_backend_pid()");
        QVERIFY(backend);
        runOnServer(folder.storeEntry(), "select pg_terminate_backend(" + backend->value(0) + ")");
        // The next statement on the lost connection fails and reports ServerConnectionLost.
        QVERIFY(!store.execute("update USER_SET set NOSet = NOSet"));
    }
    // The server refuses a change of the log, even to its owner.
    QVERIFY(!StoreConnection().execute("truncate OperationLog"));
    // A login the server does not know.
    DataSource::Entry stranger = folder.storeEntry();
    stranger.user = "nobody_here";
    QVERIFY(!StoreConnection(stranger).isOpen());
    // One box per failure, in order; the failed open is prefixed with CannotOpen and a newline.
    QCOMPARE(boxes.texts(),
             (QStringList{Notices::ServerConnectionLost, Notices::ServerNoRight,
                          CannotOpen + QLatin1Char('\n') + Notices::ServerLoginRefused}));
    QVERIFY(!boxes.requests()[0].details.isEmpty());
    // The driver's message, naming the unknown login, goes into the details.
    QVERIFY2(boxes.requests()[2].details.contains("nobody_here"),
             qPrintable(boxes.requests()[2].details));
}

void SharedStoreTest::openFailuresAreSaidInChinese_data()
{
    QTest::addColumn<QString>("role");     // made for the case, then dropped
    QTest::addColumn<QString>("user");     // empty: the fixture's
    QTest::addColumn<QString>("database"); // empty: the fixture's
    QTest::addColumn<int>("port");         // 0: the fixture's
    QTest::addColumn<QString>("told");
    // The process id makes the role name unique to this run.
    const QString role = QStringLiteral("zt_role_%1").arg(QCoreApplication::applicationPid());
    QTest::newRow("no such login") << ""
                                   << "nobody_here"
                                   << "" << 0 << Notices::ServerLoginRefused;
    QTest::newRow("a login that may not log in")
        << "create role " + role + " nologin" << role << "" << 0 << Notices::ServerLoginRefused;
    QTest::newRow("too many machines logged in")
        << "create role " + role + " login connection limit 0" << role << "" << 0
        << Notices::ServerBusy;
    QTest::newRow("no such database") << ""
                                      << ""
                                      << "no_such_ledger" << 0 << Notices::ServerNoDatabase;
    QTest::newRow("nothing listening") << ""
                                       << ""
                                       << "" << 1 << Notices::ServerUnreachable;
}

// Why a server could not be reached, in the clerk's words; the driver's own under the details.
void SharedStoreTest::openFailuresAreSaidInChinese()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    QFETCH(QString, role);
    QFETCH(QString, user);
    QFETCH(QString, database);
    QFETCH(int, port);
    QFETCH(QString, told);
    const ProgramFolderFixture folder;
    if (!role.isEmpty())
        runOnServer(folder.storeEntry(), role);
    DataSource::Entry entry = folder.storeEntry();
    if (!user.isEmpty())
        entry.user = user;
    if (!database.isEmpty())
        entry.database = database;
    if (port != 0)
        entry.port = port;
    MessageBoxRecorder boxes;
    const bool opened = StoreConnection(entry).isOpen();
    if (!role.isEmpty())
        runOnServer(folder.storeEntry(), "drop role " + role.section(' ', 2, 2));
    QVERIFY(!opened);
    QCOMPARE(boxes.texts(), QStringList{CannotOpen + QLatin1Char('\n') + told});
    QVERIFY(!boxes.requests()[0].details.isEmpty());
}

// Counts the paints of a window.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only counts; the event is passed on unchanged.
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The server process of a save stops answering altogether (as a server frozen by its machine):
// neither the server's own statement limit nor a cancel can end the statement, so the program
// ends it itself when its bound has passed; the window paints meanwhile.
void SharedStoreTest::frozenServerFailsTheSaveWithinItsBoundWhileTheWindowPaints()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    // SIGSTOP on a server process needs root.
    if (geteuid() != 0)
        QSKIP("stopping a server process needs root");
    ProgramFolderFixture folder;
    const ShortStatementBound bound;
    MessageBoxRecorder boxes;
    CReceiptBookDlg window(folder.session(), folder.settings());
    showAsAdministrator(folder, window);
    // The save's server process is caught waiting for the numbering lock, and stopped.
    const std::unique_ptr<QProcess> holder = holdSettingsTable(folder, 30);
    // The pid of a session waiting on user_set, which is the save's server process once it blocks
    // on the held lock.
    const QString waiting = "select l.pid from pg_locks l join pg_class c on c.oid = l.relation"
                            " where c.relname = 'user_set' and not l.granted";
    PaintCounter counter;
    window.installEventFilter(&counter);
    qint64 stopped = 0;
    int paintsWhileStopped = 0;
    QTimer freezer;
    // Every 20 ms the timer asks for a repaint; on the first tick that finds the waiting session
    // it stops that process, starts the paint count from minus the current count, and kills the
    // holder, so only the stopped process keeps the save from ending.
    QObject::connect(&freezer, &QTimer::timeout, [&] {
        window.update();
        if (stopped != 0)
            return;
        const QList<QStringList> pids = folder.rows(waiting);
        if (pids.isEmpty())
            return;
        stopped = pids[0][0].toLongLong();
        ::kill(pid_t(stopped), SIGSTOP);
        paintsWhileStopped = -counter.paints;
        holder->kill();
    });
    freezer.start(20);
    QLineEdit *payer = window.findChild<QComboBox *>("1037")->lineEdit();
    typeInto(payer, QStringLiteral("张三"));
    window.findChild<QLineEdit *>("1023")->setText("5");
    QElapsedTimer took;
    took.start();
    chooseFromSaveMenu(&window, 's');
    const qint64 tookMs = took.elapsed();
    // Adding the count now leaves the paints made while the process was stopped.
    paintsWhileStopped += counter.paints;
    freezer.stop();
    QVERIFY(stopped != 0);
    ::kill(pid_t(stopped), SIGCONT);
    runOnServer(folder.storeEntry(),
                QStringLiteral("select pg_terminate_backend(%1)").arg(stopped));
    holder->waitForFinished();
    // The bound: the statement limit of 2 s and 5 s for the answer to arrive.
    QVERIFY2(tookMs >= 6000 && tookMs <= 12000, qPrintable(QString::number(tookMs)));
    // More than ten paints show the window kept painting during the wait.
    QVERIFY2(paintsWhileStopped > 10, qPrintable(QString::number(paintsWhileStopped)));
    QCOMPARE(boxes.texts(), QStringList{Notices::ServerTooSlow});
    QCOMPARE(payer->text(), "张三");
    QCOMPARE(storedCount(folder), 0);
    // The failed save wrote no save entry to the log.
    QCOMPARE(folder.rows("select count(*) from OperationLog where action = 'save'"),
             QList<QStringList>{{"0"}});
}

void SharedStoreTest::setUpOnceThenEveryMachineSavesAndNoneRewritesTheLog()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    const ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    const DataSource::Entry owner = folder.storeEntry();
    std::vector<std::unique_ptr<Machine>> machines;
    for (int i = 0; i < 3; ++i)
        machines.push_back(std::make_unique<Machine>());
    // The office's administrator, once, with the login that owns the database.
    const Machine::Ran setUp =
        machines[0]->run(ZHELVO_PROGRAM, {"--setup-server", connectionString(owner)});
    QVERIFY2(setUp.status == 0, qPrintable(setUp.errors));
    const QString line = clerkLine(setUp.output);
    // The printed line uses a login named after the database with _clerk appended.
    QVERIFY2(line.contains("user=" + owner.database + "_clerk"), qPrintable(setUp.output));
    // Every machine with that line alone.
    machines.erase(machines.begin());
    for (const auto &machine : machines)
        QCOMPARE(machine->run(ZHELVO_PROGRAM, {"--use-server", line}).status, 0);
    verifyMachinesShareOneLog(machines, folder);

    // The clerks' login reads the log and appends through the server, nothing more.
    DataSource::Entry clerk = owner;
    clerk.user = owner.database + "_clerk";
    const QStringList refused = {
        "update OperationLog set userName = 'x' where id = 1",
        "update OperationLog set hash = hash",
        "delete from OperationLog where id = (select max(id) from OperationLog)",
        "truncate OperationLog",
        "insert into OperationLog (id, loggedAt, userName, machine, action, receiptNo,"
        " fieldsBefore, fieldsAfter, hash) values (100, '', '', '', 'save', '', '', '', '')",
        "select key from zhelvo_log_key",
        "update zhelvo_log_head set rows = 0",
        "select zhelvo_rechain_log()",
        "alter table OperationLog disable trigger operationlog_append_only",
    };
    // The clerk's own connection can read the log, but each statement below must fail.
    onOwnConnection(clerk, [&refused](QSqlQuery &query) {
        QVERIFY(query.exec("select count(*) from OperationLog") && query.next());
        QVERIFY(query.value(0).toInt() > 0);
        for (const QString &statement : refused) {
            QVERIFY2(!query.exec(statement), qPrintable(statement));
            // 42501 is PostgreSQL's insufficient_privilege code, so each refusal comes from
            // missing rights and not from an error in the statement.
            QVERIFY2(query.lastError().nativeErrorCode() == "42501",
                     qPrintable(statement + ": " + query.lastError().text()));
        }
    });
    // The log still verifies after the refused attempts.
    QCOMPARE(machines[0]->run(ZHELVO_PROGRAM, {"--verify-log"}).status, 0);
}

// An office that gives every machine the login that owns the database: the server still keeps
// the key, and the second machine saves without a file from the first (its log is then only as
// strong as that login).
void SharedStoreTest::oneLoginForEverythingNeedsNoFileCopied()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    const ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    std::vector<std::unique_ptr<Machine>> machines;
    for (int i = 0; i < 2; ++i) {
        machines.push_back(std::make_unique<Machine>());
        // Both machines get the owner's connection string.
        QCOMPARE(machines.back()
                     ->run(ZHELVO_PROGRAM, {"--use-server", connectionString(folder.storeEntry())})
                     .status,
                 0);
    }
    verifyMachinesShareOneLog(machines, folder);
}

// A shared ledger of an earlier version: its log was chained by the machines with a key file on
// the first machine. That machine hands the log to the server once; then every machine saves.
void SharedStoreTest::logTheMachinesKeptIsHandedToTheServerWhereItsKeyIs()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    const ProgramFolderFixture folder;
    const DataSource::Entry owner = folder.storeEntry();
    // Drops the server's log functions, triggers and key tables, so the store looks like one of an
    // earlier version.
    for (const char *statement :
         {"drop function zhelvo_append_log, zhelvo_verify_log, zhelvo_rechain_log cascade",
          "drop trigger operationlog_append_only on OperationLog",
          "drop trigger operationlog_never_emptied on OperationLog",
          "drop trigger operationlog_appended_by_server on OperationLog",
          "drop table zhelvo_log_key, zhelvo_log_head"})
        runOnServer(owner, statement);
    // The first machine (this test's own configuration) saves as an earlier version did.
    QVERIFY(savedElsewhere(2));
    // The save from this process leaves a key file for the owner entry.
    QVERIFY(QFile::exists(LogKey::pathFor(owner)));

    const Machine second;
    QCOMPARE(second.run(ZHELVO_PROGRAM, {"--use-server", connectionString(owner)}).status, 0);
    const Machine::Ran refused = second.run(ZHELVO_SAVE_RECEIPTS, {"1"});
    // The second machine has no key, so it refuses to save, exits 1 and points at --setup-server.
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.errors.contains("--setup-server"), qPrintable(refused.errors));

    QProcess first;
    // Run with this test's configuration, where the key file is.
    first.start(QStringLiteral(ZHELVO_PROGRAM), {"--setup-server", connectionString(owner)});
    QVERIFY(first.waitForFinished(60000));
    const QString said = QString::fromUtf8(first.readAllStandardOutput());
    QCOMPARE(first.exitCode(), 0);
    // The setup reports the 2 log rows it checked before handing the log to the server.
    QVERIFY2(said.contains("操作记录（2 条）已核对，今后由服务器保管。"), qPrintable(said));

    const Machine::Ran saved = second.run(ZHELVO_SAVE_RECEIPTS, {"1"});
    QVERIFY2(saved.status == 0, qPrintable(saved.errors));
    QCOMPARE(second.run(ZHELVO_PROGRAM, {"--verify-log"}).output.trimmed(), "记录完整");
    // Two earlier saves and this one give 0000001 to 0000003.
    verifyNumbering(folder, 3);
}

void SharedStoreTest::settingsSayWhenTheLogIsOnlyAsStrongAsTheLogin()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    ProgramFolderFixture folder;
    // The backup page, the fourth of the settings window an administrator opens with Alt+I.
    const auto note = [&folder] {
        CReceiptBookDlg window(folder.session(), folder.settings());
        showAsAdministrator(folder, window);
        QString text;
        // Page index 3 of the settings window opened from the main window; the label named
        // serverNote is read there.
        inSettingsWindow(&window, 3, [&text](QWidget *settings) {
            text = settings->findChild<QLabel *>("serverNote")->text();
        });
        return text;
    };
    // Under the owner login the note points to the --setup-server command.
    QVERIFY2(note().contains("zhelvo --setup-server"), qPrintable(note()));
    const std::optional<ClerkLogin::Login> clerk = ClerkLogin::ensure(folder.storeEntry());
    QVERIFY(clerk);
    // With the clerk login in use, the note no longer does.
    DataSource::useServer(clerk->entry);
    QVERIFY2(!note().contains("zhelvo --setup-server"), qPrintable(note()));
    // The clerk role and what it owns are dropped again.
    runOnServer(folder.storeEntry(), "drop owned by " + clerk->entry.user);
    runOnServer(folder.storeEntry(), "drop role " + clerk->entry.user);
}

// A function of a name the server's log uses, made where a login may make one (the public
// schema of servers before 15): the log's functions, run with the owner's rights, never call it.
void SharedStoreTest::serverLogIgnoresFunctionsPlantedBesideIt()
{
    if (!onServerEngine())
        QSKIP("needs the test server");
    const ProgramFolderFixture folder;
    const std::optional<ClerkLogin::Login> clerk = ClerkLogin::ensure(folder.storeEntry());
    QVERIFY(clerk);
    // If the log's functions resolved convert_to to this one, the append would fail with an
    // exception carrying the key.
    runOnServer(folder.storeEntry(),
                "create function public.convert_to(t text, e text) returns bytea"
                " language plpgsql as $$ begin raise exception 'planted: %',"
                " (select encode(key, 'hex') from zhelvo_log_key); end $$");
    runOnServer(folder.storeEntry(),
                "grant execute on function public.convert_to(text, text) to public");
    onOwnConnection(clerk->entry, [](QSqlQuery &query) {
        // Success shows the append ran the built-in function, not the planted one.
        QVERIFY2(query.exec("select zhelvo_append_log('2016-05-20 10:00:00', 'u', 'm', 'print',"
                            " null, '', '', '{}')"),
                 qPrintable(query.lastError().text()));
    });
    // The chain still verifies with the new row.
    QCOMPARE(LogChain::verify()->text(), "记录完整");
    runOnServer(folder.storeEntry(), "drop owned by " + clerk->entry.user);
    runOnServer(folder.storeEntry(), "drop role " + clerk->entry.user);
}

QTEST_MAIN(SharedStoreTest)
#include "tst_sharedstore.moc"
