/*
 * Tests the operation log. Each program action must write exactly its rows, and a refused log row
 * must undo the receipt change. The hash chain must name the first row or receipt that another
 * tool changed. It also covers the receipt-number audit, the log window and its list, and the log
 * key file. Each test gets a fresh store with two users, chooser hooks answered from members, an
 * opener that reports success, and an exit hook. Most tests drive the main window as a clerk
 * would, then read the store directly.
 */
#include "TestSupport.h"

#include "app/CReceiptBookApp.h"
#include "core/audit/LogChain.h"
#include "core/audit/LogHead.h"
#include "core/audit/LogKey.h"
#include "core/audit/LogRows.h"
#include "core/audit/OperationLog.h"
#include "core/base/Notices.h"
#include "core/lists/SortableRows.h"
#include "core/maintenance/ProgramExit.h"
#include "core/receipts/Ledger.h"
#include "core/reports/NumberAudit.h"
#include "core/users/DirectLogin.h"
#include "core/users/Passwords.h"
#include "gui/controls/Choosers.h"
#include "gui/controls/DesktopFiles.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/users/CLoginDlg.h"
#include "gui/users/CUsersPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// The administrator's login and the text stored in the power column for the administrator right;
// openMainWindow puts both into the session.
const QString Admin = QStringLiteral("admin");
const QString AdministratorRight = QStringLiteral("管理员");

// What one row of the log must hold; a text that must be found in its before and after fields.
struct Expected {
    QString action;
    QString user;
    QString number;
    // Empty means the row's field must itself be empty; otherwise checkRows looks for this text as
    // a substring.
    QString inBefore;
    QString inAfter;
};

void fillForm(QWidget *window, const QString &payer, const QString &amount)
{
    // The payer goes in through typeInto, one character at a time, Chinese included. The amount is
    // selected first, so typing replaces the old amount instead of appending to it.
    QLineEdit *payerEdit = window->findChild<QComboBox *>("1037")->lineEdit();
    payerEdit->clear();
    typeInto(payerEdit, payer);
    auto *amountEdit = window->findChild<QLineEdit *>("1023");
    amountEdit->selectAll();
    QTest::keyClicks(amountEdit, amount);
}

// Presses the default button of the window that `open` opens next (over `over`), after `fill`.
void onNextWindow(const std::function<void(QWidget *)> &fill, const std::function<void()> &open,
                  const QWidget *over)
{
    // The watcher must exist before open() runs, because open() blocks inside the modal window's
    // loop. over is the ignored window, so the settings window already open is not taken for the
    // new one. Return presses the new window's default button after fill.
    const NextModalWindow next(
        [fill](QWidget *window) {
            fill(window);
            QTest::keyClick(window, Qt::Key_Return);
        },
        over);
    open();
}

void setText(QWidget *window, const char *id, const QString &text)
{
    // setText writes the field directly, without key events.
    window->findChild<QLineEdit *>(id)->setText(text);
}

// Changes the store with a tool other than the program: the sqlite3 program, or a connection of
// the test's own on the server.
void tamper(const ProgramFolderFixture &folder, const QString &statement)
{
    if (onServerEngine()) {
        // The one login an office uses for everything owns the log: it may lift the server's
        // guard, and the chain still names what it changed.
        runOnServer(folder.storeEntry(), "alter table OperationLog disable trigger user");
        // Between the two runOnServer calls the log table's user triggers are off, so updates and
        // deletes that the server would stop can go through.
        folder.exec(statement);
        runOnServer(folder.storeEntry(), "alter table OperationLog enable trigger user");
        return;
    }
    // On a ledger file, the sqlite3 command-line tool opens the store itself, outside the
    // program's connection; a non-zero exit fails the test.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {folder.storePath(), statement});
    QVERIFY(sqlite.waitForFinished());
    QCOMPARE(sqlite.exitCode(), 0);
}

struct Ran {
    // Stays -1 when the program did not finish within 60 s, since runWithoutDisplay then returns a
    // default Ran.
    int status = -1;
    QString output; // standard output
};

// The built program with one option, in the folder, as on a machine without a display.
Ran runWithoutDisplay(const QString &folder, const QString &option)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these variables removed the program has no display to reach, so the option must do its
    // work without a window.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(variable);
    program.setProcessEnvironment(environment);
    // Error output goes straight to the test's own; only standard output is captured and returned.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setWorkingDirectory(folder);
    program.start(QStringLiteral(ZHELVO_PROGRAM), {option});
    if (!program.waitForFinished(60000))
        return {};
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput())};
}

} // namespace

class AuditLogTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyActionLeavesExactlyItsRow();
    void replacedLedgerRecordsWhatItReplaced_data();
    void replacedLedgerRecordsWhatItReplaced();
    void logThatRefusesItsRowKeepsTheReceipt_data();
    void logThatRefusesItsRowKeepsTheReceipt();
    void tamperedRowIsNamed_data();
    void tamperedRowIsNamed();
    void logDeletedWithItsKeyIsNoticed();
    void runEndingAfterTheLogWasCutKeepsTheMark();
    void concurrentSavesKeepOneChain();
    void numberAuditFindsGapsDoublesVoidsAndBackwardDates();
    void numberAuditNamesTheDeletedFirstNumbers();
    void logWindowFiltersAndSorts();
    void logListKeepsTheRowsOfItsFill();
    void changeOfAUserGoneMeanwhileRecordsNothing();
    void directLoginIsRecorded();
    void lostKeyRefusesChangesUntilANewOneIsMade();
    void logKeyIsItsOwnersAlone();

private:
    CReceiptBookDlg *openMainWindow();
    CSortListCtrl *ledgerList() const { return m_main->findChild<CSortListCtrl *>("1000"); }
    // The log's rows after the id, oldest first: id, user, action, number, before, after.
    QList<QStringList> rowsAfter(const QString &id) const;
    QString lastId() const;
    void checkRows(const QList<QStringList> &rows, const QList<Expected> &expected) const;
    void addReceipts(const QStringList &numbersAndDays);
    // The findings the number audit window lists for the period, run from the data menu.
    QList<QStringList> auditInTheWindow(const QDate &firstDay, const QDate &lastDay);
    // The window's answer to "核对记录(&V)".
    QString verifyInTheWindow();
    // Opens the settings window as a clerk does (Alt+I on the main window; it runs modally),
    // turns to its users page with Ctrl+Tab, does the work there and closes the window.
    void onUsersPage(const std::function<void(QWidget *page)> &work);

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CReceiptBookDlg> m_main;
    // What the save chooser hook returns. Steps set it before writing a PDF or a backup.
    QString m_saveAnswer;
    // What the file chooser hook returns, used for the backup to restore.
    QString m_openAnswer;
    QList<int> m_exits;
};

void AuditLogTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // USER is quoted because it is an SQL keyword. The rows are admin, with the hash of an empty
    // password and the administrator right, and 张三, with password zs. Passwords::hash gives an
    // optional, which is dereferenced here.
    m_folder->exec("insert into \"USER\" (userName, power, code) values (?, ?, ?), (?, ?, ?)",
                   {Admin, AdministratorRight, *Passwords::hash(""), "张三", "普通用户",
                    *Passwords::hash("zs")});
    m_saveAnswer.clear();
    m_openAnswer.clear();
    m_exits.clear();
    Choosers::setSaveHook([this](const QString &, const QString &) { return m_saveAnswer; });
    Choosers::setFileHook([this](const QString &, const QString &) { return m_openAnswer; });
    // The opener reports success without opening anything, so written files are never shown.
    DesktopFiles::setOpener([](const QUrl &) { return true; });
    ProgramExit::setHook([this](int status) { m_exits << status; });
}

void AuditLogTest::cleanup()
{
    // The main window goes first, while the hooks, the recorder and the store it may use still
    // exist; the folder goes last.
    m_main.reset();
    ProgramExit::setHook({});
    DesktopFiles::setOpener({});
    Choosers::setSaveHook({});
    Choosers::setFileHook({});
    m_boxes.reset();
    m_folder.reset();
}

CReceiptBookDlg *AuditLogTest::openMainWindow()
{
    // The session is set to admin before the window is made, since the window takes the session.
    m_folder->session().userName = Admin;
    m_folder->session().userRight = AdministratorRight;
    m_main = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_main->show();
    // QVERIFY only works in functions returning void, so a window that never shows aborts the run
    // instead.
    if (!QTest::qWaitForWindowExposed(m_main.get()))
        qFatal("the main window did not show");
    return m_main.get();
}

QList<QStringList> AuditLogTest::rowsAfter(const QString &id) const
{
    // The id is bound as a number, so "id > ?" compares numerically. Rows logged by a step are
    // those above the lastId taken before it, in chain order.
    return m_folder->rows("select id, userName, action, receiptNo, fieldsBefore, fieldsAfter"
                          " from OperationLog where id > ? order by id",
                          {id.toLongLong()});
}

QString AuditLogTest::lastId() const
{
    // coalesce gives 0 on an empty log, so rowsAfter(lastId()) then returns every row.
    return m_folder->rows("select coalesce(max(id), 0) from OperationLog")[0][0];
}

void AuditLogTest::checkRows(const QList<QStringList> &rows, const QList<Expected> &expected) const
{
    QStringList actual;
    QStringList wanted;
    for (const QStringList &row : rows)
        actual << row.mid(1, 3).join('|');
    for (const Expected &row : expected)
        wanted << QStringList{row.user, row.action, row.number}.join('|');
    QCOMPARE(actual, wanted);
    // Only reached when the lists matched, because QCOMPARE returns on failure; rows and expected
    // then have the same size.
    for (int i = 0; i < rows.size(); ++i) {
        QVERIFY2(expected[i].inBefore.isEmpty() ? rows[i][4].isEmpty()
                                                : rows[i][4].contains(expected[i].inBefore),
                 qPrintable(rows[i][4]));
        QVERIFY2(expected[i].inAfter.isEmpty() ? rows[i][5].isEmpty()
                                               : rows[i][5].contains(expected[i].inAfter),
                 qPrintable(rows[i][5]));
    }
}

void AuditLogTest::addReceipts(const QStringList &numbersAndDays)
{
    for (const QString &receipt : numbersAndDays) {
        // Each entry is "number day [status]". For example, "0000004 2016-05-06 0" stores 0000004
        // at 10:00 that day with standby1 "0". Without a third part, parts.value(2) is a default
        // QString. The rows go straight into NewReceipt, so they leave no log rows.
        const QStringList parts = receipt.split(' ');
        m_folder->exec("insert into NewReceipt (NO, Ndate, name, money, standby1)"
                       " values (?, ?, 'payer', 10, ?)",
                       {parts[0], parts[1] + " 10:00:00", parts.value(2)});
    }
}

QString AuditLogTest::verifyInTheWindow()
{
    // Cleared so that texts().value(0) is the verify answer and not an earlier box.
    m_boxes->clear();
    const NextModalWindow log([this](QWidget *window) {
        QCOMPARE(window->windowTitle(), "操作记录");
        // Alt+V verifies the log. The wait for its answer box comes before the window is closed.
        pressAlt(window, Qt::Key_V);
        QTRY_VERIFY(!m_boxes->texts().isEmpty());
        window->close();
    });
    // The data menu's 'l' entry opens the log window, which the watcher above catches.
    chooseFromDataMenu(m_main.get(), 'l');
    // value(0) is empty when no box appeared.
    return m_boxes->texts().value(0);
}

void AuditLogTest::onUsersPage(const std::function<void(QWidget *page)> &work)
{
    // Page 2 of the settings window is the users page.
    inSettingsWindow(m_main.get(), 2, [&](QWidget *window) {
        auto *page = window->findChild<CUsersPage *>();
        QVERIFY(page->isVisible());
        work(page);
    });
}

void AuditLogTest::everyActionLeavesExactlyItsRow()
{
    m_folder->storeTable2("row2 = ?", {"Null"}); // a print queue that discards its jobs
    CReceiptBookDlg *window = openMainWindow();
    CSortListCtrl *list = ledgerList();
    const QString pdf = QDir(m_folder->path()).filePath("rows.pdf");
    const QString backup = QDir(m_folder->path()).filePath("backup.zvd");
    // JSON fragments the before and after fields must contain, such as "name":"张三".
    const QString name = QStringLiteral("\"name\":\"%1\"");
    const QString status = QStringLiteral("\"standby1\":\"%1\"");
    // Clicks column 1 of a row in the users list. The later steps pick row 2 and expect their log
    // rows to name 王会计, the user the "user added" step made.
    const auto markUser = [](QWidget *page, int row) {
        auto *users = page->findChild<CSortListCtrl *>("1036");
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {},
                          users->visualRect(users->model()->index(row, 1)).center());
    };
    const auto logIn = [this](const QString &user, const QString &password) {
        // Run modally, as the program runs it; a refused login leaves it open to be closed.
        CLoginDlg login(m_folder->session());
        const NextModalWindow typed([&](QWidget *shown) {
            auto *users = shown->findChild<QComboBox *>("1002");
            users->setCurrentIndex(users->findText(user));
            auto *passwordEdit = shown->findChild<QLineEdit *>("1007");
            passwordEdit->setFocus();
            QTest::keyClicks(passwordEdit, password);
            QTest::keyClick(passwordEdit, Qt::Key_Return);
            // A successful login has already closed the dialog; only a refused one is left open to
            // be closed.
            if (shown->isVisible())
                shown->close();
        });
        login.exec();
    };
    // The steps run in order on the ledger the earlier ones left. 0000001 is saved, modified,
    // voided and restored, then 0000002 is saved with printing. Both are printed and written to
    // PDF, 0000002 is deleted, and a backup follows. Then come the user changes and the two
    // logins. Each step expects exactly the rows it lists, oldest first.
    const struct {
        const char *name;
        std::function<void()> act;
        QList<Expected> rows;
    } steps[] = {
        {"save",
         [&] {
             fillForm(window, "张三", "12.5");
             chooseFromSaveMenu(window, 's');
         },
         {{"save", Admin, "0000001", "", "\"money\":\"12.50\""}}},
        {"modify",
         [&] {
             list->selectOnly(0);
             // 't' of the record menu opens the row for correction; saving it logs "modify" with
             // the old and new payer.
             QVERIFY(chooseFromRecordMenuByKeys(list, 't'));
             fillForm(window, "李四", "12.5");
             chooseFromSaveMenu(window, 's');
         },
         {{"modify", Admin, "0000001", name.arg("张三"), name.arg("李四")}}},
        {"void",
         [&] {
             list->selectOnly(0);
             // The same letter voids an active receipt and, in the next step, restores it;
             // standby1 goes from empty to "0" and back.
             chooseFromRecordMenuByKeys(list, 'r');
         },
         {{"void", Admin, "0000001", status.arg(""), status.arg("0")}}},
        {"restore",
         [&] {
             list->selectOnly(0);
             chooseFromRecordMenuByKeys(list, 'r');
         },
         {{"restore", Admin, "0000001", status.arg("0"), status.arg("")}}},
        {"print and save",
         [&] {
             fillForm(window, "王五", "30");
             // 'm' of the save menu saves and then prints, giving two rows in that order.
             chooseFromSaveMenu(window, 'm');
         },
         {{"save", Admin, "0000002", "", name.arg("王五")},
          {"print", Admin, "0000002", "", name.arg("王五")}}},
        {"print the selected rows",
         [&] {
             // Printing logs one row per receipt. The expected order differs between printing and
             // the PDF step below.
             list->selectAll();
             chooseFromRecordMenuByKeys(list, 'p');
         },
         {{"print", Admin, "0000002", "", name.arg("王五")},
          {"print", Admin, "0000001", "", name.arg("李四")}}},
        {"PDF of the selected rows",
         [&] {
             m_saveAnswer = pdf;
             list->selectAll();
             chooseFromRecordMenuByKeys(list, 'f');
         },
         {{"print", Admin, "0000001", "", name.arg("李四")},
          {"print", Admin, "0000002", "", name.arg("王五")}}},
        {"delete",
         [&] {
             list->selectOnly(1);
             // Answers the delete confirmation.
             m_boxes->answerNext(QMessageBox::Ok);
             chooseFromRecordMenuByKeys(list, 'd');
         },
         {{"delete", Admin, "0000002", name.arg("王五"), ""}}},
        {"backup",
         [&] {
             m_saveAnswer = backup;
             chooseFromDataMenu(window, 'o');
         },
         {{"backup", Admin, "", "", "\"file\":"}}},
        {"user added",
         [&] {
             onUsersPage([](QWidget *page) {
                 onNextWindow(
                     [](QWidget *add) {
                         // The new user's name, then the password twice.
                         setText(add, "1048", "王会计");
                         setText(add, "1050", "secret");
                         setText(add, "1051", "secret");
                     },
                     [page] { page->findChild<QPushButton *>("1011")->click(); }, page->window());
             });
         },
         {{"user-add", Admin, "", "", "{\"user\":\"王会计\",\"right\":\"管理员\"}"}}},
        {"right changed",
         [&] {
             onUsersPage([&](QWidget *page) {
                 markUser(page, 2);
                 // Button 1053 changes the marked user's right; the expected row shows the new
                 // right.
                 page->findChild<QPushButton *>("1053")->click();
             });
         },
         {{"user-right", Admin, "", "", "{\"user\":\"王会计\",\"right\":\"普通用户\"}"}}},
        {"password changed",
         [&] {
             onUsersPage([&](QWidget *page) {
                 markUser(page, 2);
                 onNextWindow(
                     [](QWidget *modify) {
                         // Old password first, then the new one twice.
                         setText(modify, "1049", "secret");
                         setText(modify, "1050", "new secret");
                         setText(modify, "1051", "new secret");
                     },
                     [page] { page->findChild<QPushButton *>("1012")->click(); }, page->window());
             });
         },
         {{"user-password", Admin, "", "", "{\"user\":\"王会计\"}"}}},
        {"user deleted",
         [&] {
             onUsersPage([&](QWidget *page) {
                 markUser(page, 2);
                 // Yes answers the confirmation box; the dialog that follows takes the user's
                 // current password.
                 m_boxes->answerNext(QMessageBox::Yes);
                 onNextWindow([](QWidget *confirm) { setText(confirm, "1048", "new secret"); },
                              [page] { page->findChild<QPushButton *>("7")->click(); },
                              page->window());
             });
         },
         {{"user-delete", Admin, "", "", "{\"user\":\"王会计\"}"}}},
        {"login", [&] { logIn("张三", "zs"); }, {{"login", "张三", "", "", "{\"user\":\"张三\"}"}}},
        {"refused login",
         [&] { logIn("张三", "wrong"); },
         {{"login-refused", "张三", "", "", "{\"user\":\"张三\"}"}}},
    };
    // A failed check inside act or checkRows only returns from that lambda or function. Checking
    // currentTestFailed after each one turns it into a failure named by the step.
    for (const auto &step : steps) {
        const QString before = lastId();
        step.act();
        if (QTest::currentTestFailed())
            QFAIL(step.name);
        const QList<QStringList> rows = rowsAfter(before);
        checkRows(rows, step.rows);
        if (QTest::currentTestFailed())
            QFAIL(step.name);
    }
    // No log row may contain a password typed above, in any column; "secret" also matches "new
    // secret".
    for (const QStringList &row : m_folder->rows("select * from OperationLog"))
        QVERIFY2(!row.join('|').contains("secret"), qPrintable(row.join('|')));
    // The login put 张三 into the session; the administrator checks the log.
    m_folder->session().userName = Admin;
    m_folder->session().userRight = AdministratorRight;
    // The whole sequence must leave a chain that verifies as intact.
    QCOMPARE(verifyInTheWindow(), "记录完整");
}

void AuditLogTest::replacedLedgerRecordsWhatItReplaced_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("rowsBefore"); // the log rows the new ledger brings
    // The data menu's 'i' restores a backup, whose log holds the one save made before it; 'r'
    // begins a fresh ledger with no log rows.
    QTest::newRow("restore of a backup") << 'i' << "restore-backup" << 1;
    QTest::newRow("fresh ledger") << 'r' << "fresh-ledger" << 0;
}

void AuditLogTest::replacedLedgerRecordsWhatItReplaced()
{
    if (onServerEngine())
        QSKIP("a ledger on a server is neither restored nor begun afresh here");
    QFETCH(char, letter);
    QFETCH(QString, action);
    QFETCH(int, rowsBefore);
    CReceiptBookDlg *window = openMainWindow();
    fillForm(window, "张三", "12");
    chooseFromSaveMenu(window, 's');
    // The backup is taken after the first save, and a second receipt follows, so the ledger being
    // replaced holds two receipts.
    m_saveAnswer = QDir(m_folder->path()).filePath("backup.zvd");
    chooseFromDataMenu(window, 'o');
    fillForm(window, "李四", "13");
    chooseFromSaveMenu(window, 's');
    m_openAnswer = m_saveAnswer;
    // Yes confirms the replacement; the program then asks to exit with status 0.
    m_boxes->answerNext(QMessageBox::Yes);
    chooseFromDataMenu(window, letter);
    QCOMPARE(m_exits, QList<int>{0});
    const QList<QStringList> rows = rowsAfter("0");
    QCOMPARE(rows.size(), rowsBefore + 1);
    QCOMPARE(rows.last().mid(1, 3), (QStringList{Admin, action, ""}));
    const QString details = rows.last()[5];
    // The new ledger's last row must name the replaced store's path and its receipt count, 2.
    QVERIFY2(
        details.contains(
            QStringLiteral("\"replaced\":\"%1\",\"receipts\":\"2\"").arg(m_folder->storePath())),
        qPrintable(details));
    QCOMPARE(LogChain::verify()->text(), "记录完整");
}

void AuditLogTest::logThatRefusesItsRowKeepsTheReceipt_data()
{
    QTest::addColumn<char>("letter"); // of the record menu; 0 for a save of the form
    QTest::newRow("save") << char(0);
    QTest::newRow("void") << 'r';
    QTest::newRow("delete") << 'd';
}

void AuditLogTest::logThatRefusesItsRowKeepsTheReceipt()
{
    QFETCH(char, letter);
    // One receipt is stored directly, so void and delete have a row while the log starts empty.
    addReceipts({"0000001 2016-05-20"});
    CReceiptBookDlg *window = openMainWindow();
    const auto stored = [this] {
        return m_folder->rows("select id, NO, name, standby1 from NewReceipt order by id");
    };
    const QList<QStringList> before = stored();
    const QString nextNumber = m_folder->rows("select NOSet from USER_SET")[0][0];
    // A trigger that raises on every insert into OperationLog makes any logged change fail at its
    // log row.
    if (onServerEngine()) {
        runOnServer(m_folder->storeEntry(),
                    "create function refuse_log() returns trigger language plpgsql as"
                    " $$ begin raise exception 'log refused'; end $$");
        runOnServer(m_folder->storeEntry(),
                    "create trigger refuseLog before insert on OperationLog for each row"
                    " execute function refuse_log()");
    } else {
        m_folder->exec("create trigger refuseLog before insert on OperationLog"
                       " begin select raise(abort, 'log refused'); end");
    }
    // Answers the delete confirmation, or the first box when nothing else asks.
    m_boxes->answerNext(QMessageBox::Ok);
    if (letter == 0) {
        fillForm(window, "张三", "12");
        chooseFromSaveMenu(window, 's');
    } else {
        ledgerList()->selectOnly(0);
        chooseFromRecordMenuByKeys(ledgerList(), letter);
    }
    // The last box is the refusal, whatever came before it; its details carry the trigger's
    // message.
    const MessageBoxes::Request refusal = m_boxes->requests().last();
    QCOMPARE(refusal.text, Notices::StoreRefused);
    QVERIFY2(refusal.details.contains("log refused"), qPrintable(refusal.details));
    // Receipts, the next number, the log and the list are all unchanged, so the receipt change
    // failed together with its log row.
    QCOMPARE(stored(), before);
    QCOMPARE(m_folder->rows("select NOSet from USER_SET")[0][0], nextNumber);
    QCOMPARE(rowsAfter("0"), QList<QStringList>());
    QCOMPARE(ledgerList()->model()->rowCount(), 1);
}

void AuditLogTest::tamperedRowIsNamed_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("named");
    // Every stored field of a row is in its hash: each changed alone breaks the chain there.
    const struct {
        const char *column;
        const char *assignment;
    } fields[] = {
        {"loggedAt", "loggedAt = '2000-01-01 00:00:00'"},
        {"userName", "userName = 'nobody'"},
        {"machine", "machine = 'elsewhere'"},
        {"action", "action = 'print'"},
        {"receiptId", "receiptId = receiptId + 100"},
        {"receiptNo", "receiptNo = '9999999'"},
        {"fieldsBefore", "fieldsBefore = '{}'"},
        {"fieldsAfter", "fieldsAfter = replace(fieldsAfter, '10.00', '99.00')"},
        {"hash", "hash = (select hash from OperationLog where id = 2)"},
    };
    // Each field changed alone in row 3 must be reported as row 3.
    for (const auto &field : fields)
        QTest::addRow("%s changed", field.column)
            << QStringLiteral("update OperationLog set %1 where id = 3").arg(field.assignment)
            << "第 3 号记录不符";
    // A renumbered row is reported by its new id.
    QTest::newRow("id changed") << "update OperationLog set id = 100 where id = 5"
                                << "第 100 号记录不符";
    // With row 3 gone, the first mismatch reported is row 4, the next row the check reaches.
    QTest::newRow("deleted") << "delete from OperationLog where id = 3"
                             << "第 4 号记录不符";
    // A copy of row 5 inserted as id 10 is reported as row 10.
    QTest::newRow("inserted") << "insert into OperationLog (id, loggedAt, userName, machine,"
                                 " action, receiptNo, fieldsBefore, fieldsAfter, hash)"
                                 " select 10, loggedAt, userName, machine, action, receiptNo,"
                                 " fieldsBefore, fieldsAfter, hash from OperationLog where id = 5"
                              << "第 10 号记录不符";
    // What an editor of the ledger or SQL changes without the program leaves no row in the log:
    // the check replays the log against the receipts and names each receipt that differs.
    QTest::newRow("amount changed") << "update NewReceipt set money = 3000 where NO = '0000002'"
                                    << "收据 0000002 的金额与记录不符：记录 10.00，账本 3000.00";
    QTest::newRow("payer changed") << "update NewReceipt set name = '某某' where NO = '0000003'"
                                   << "收据 0000003 的缴款单位或个人与记录不符：记录 丙，账本 某某";
    QTest::newRow("voided") << "update NewReceipt set standby1 = '1' where NO = '0000005'"
                            << "收据 0000005 的状态与记录不符：记录 （空），账本 1";
    QTest::newRow("receipt inserted")
        << "insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money, company,"
           " Naccountant, remark, standby1) values ('0000099', '2016-05-20 10:00:00', '己',"
           " '', '', 5, '', '', '', '0')"
        << "收据 0000099 在账本中，记录中没有保存它";
    QTest::newRow("receipt deleted") << "delete from NewReceipt where NO = '0000004'"
                                     << "收据 0000004 不在账本中，记录中没有删除它";
    // Deleting the two newest rows leaves a chain that checks out on its own, so the check must
    // report the shortfall.
    QTest::newRow("newest rows of the log deleted")
        << "delete from OperationLog where id > (select max(id) - 2 from OperationLog)"
        << "时少了 2 条";
}

void AuditLogTest::tamperedRowIsNamed()
{
    QFETCH(QString, statement);
    QFETCH(QString, named);
    CReceiptBookDlg *window = openMainWindow();
    // Five saves on a fresh log give log rows 1 to 5 and receipts 0000001 to 0000005, with 丙 on
    // 0000003 as the rows above expect.
    for (const char *payer : {"甲", "乙", "丙", "丁", "戊"}) {
        fillForm(window, payer, "10");
        chooseFromSaveMenu(window, 's');
    }
    QCOMPARE(verifyInTheWindow(), "记录完整");
    tamper(*m_folder, statement);
    QVERIFY2(verifyInTheWindow().contains(named), qPrintable(m_boxes->texts().join('\n')));

    // The command line says the same, without a display.
    const Ran verified = runWithoutDisplay(m_folder->path(), "--verify-log");
    // A broken log gives exit status 1, with the same finding on standard output.
    QCOMPARE(verified.status, 1);
    QVERIFY2(verified.output.contains(named), qPrintable(verified.output));
}

// The log emptied (and on a ledger file its key deleted too): the next save starts a chain of
// its own that checks out, but the check remembers how long the log was.
void AuditLogTest::logDeletedWithItsKeyIsNoticed()
{
    CReceiptBookDlg *window = openMainWindow();
    for (const char *payer : {"甲", "乙"}) {
        fillForm(window, payer, "10");
        chooseFromSaveMenu(window, 's');
    }
    QCOMPARE(verifyInTheWindow(), "记录完整");
    // The log's length before the deletion, which the check must still report as missing.
    const QString rowsBefore = m_folder->rows("select count(*) from OperationLog")[0][0];
    tamper(*m_folder, "delete from OperationLog");
    // On a ledger file the key file goes too; on the server the server keeps the key.
    if (!onServerEngine())
        QVERIFY(QFile::remove(LogKey::pathFor(m_folder->storeEntry())));
    fillForm(window, "丙", "10");
    // The save still succeeds, with a new chain of its own.
    chooseFromSaveMenu(window, 's');
    QCOMPARE(m_folder->rows("select count(*) from NewReceipt")[0][0], "3");
    const QString named = QStringLiteral("时少了 %1 条").arg(rowsBefore);
    QVERIFY2(verifyInTheWindow().contains(named), qPrintable(m_boxes->texts().join('\n')));
}

// The log cut while the program was closed: the end of the next run does not take the shorter
// log for the mark.
void AuditLogTest::runEndingAfterTheLogWasCutKeepsTheMark()
{
    if (onServerEngine())
        QSKIP("the server counts its log itself");
    CReceiptBookDlg *window = openMainWindow();
    for (const char *payer : {"甲", "乙", "丙"}) {
        fillForm(window, payer, "10");
        chooseFromSaveMenu(window, 's');
    }
    QCOMPARE(verifyInTheWindow(), "记录完整");
    tamper(*m_folder, "delete from OperationLog where id = (select max(id) from OperationLog)");
    // Records the shortened log as a run's end would. The check must still compare with the longer
    // length noted before, and report one row missing.
    QVERIFY(LogHead::rememberNow(m_folder->storeEntry()));
    const Ran verified = runWithoutDisplay(m_folder->path(), "--verify-log");
    QCOMPARE(verified.status, 1);
    QVERIFY2(verified.output.contains("时少了 1 条"), qPrintable(verified.output));
}

void AuditLogTest::concurrentSavesKeepOneChain()
{
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < 4; ++i) {
        auto client = std::make_unique<QProcess>();
        client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Four save_receipts processes, 250 receipts each, run at once on the same store: 1000
        // saves in all.
        client->start(QStringLiteral(ZHELVO_SAVE_RECEIPTS), {"250"});
        clients.push_back(std::move(client));
    }
    for (const auto &client : clients) {
        // Up to five minutes per client.
        QVERIFY(client->waitForFinished(300000));
        QCOMPARE(client->exitCode(), 0);
    }
    // 1000 rows with 1000 distinct numbers, so no two processes were given the same number.
    QCOMPARE(m_folder->rows("select count(*), count(distinct NO) from NewReceipt")[0],
             (QStringList{"1000", "1000"}));
    QCOMPARE(m_folder->rows("select count(*), count(distinct receiptNo) from OperationLog"
                            " where action = 'save'")[0],
             (QStringList{"1000", "1000"}));
    const std::optional<LogChain::Verdict> verdict = LogChain::verify();
    QVERIFY(verdict);
    QCOMPARE(verdict->text(), "记录完整");
    // Every save is one link of a single chain: 1000 rows checked.
    QCOMPARE(verdict->rowsChecked, 1000);
}

void AuditLogTest::numberAuditFindsGapsDoublesVoidsAndBackwardDates()
{
    // 0000004 is stored twice, the second time voided with "0". 0000007 is dated 05-01, after
    // 0000004 dated 05-06. 0000005 falls before the period and 0000009 after it. A-001 and A-003
    // form a series of their own.
    addReceipts({"0000001 2016-05-02", "0000002 2016-05-03", "0000003 2016-05-04",
                 "0000004 2016-05-05", "0000004 2016-05-06 0", "0000007 2016-05-01",
                 "0000005 2016-04-30", "A-001 2016-05-08", "A-003 2016-05-09",
                 "0000009 2016-06-01"});
    openMainWindow();
    // Receipt 0000003 is deleted through the program; 0000006 was never stored, and 0000005 is
    // dated before the period.
    ledgerList()->selectOnly(2);
    // Answers the delete confirmation for 0000003.
    m_boxes->answerNext(QMessageBox::Ok);
    chooseFromRecordMenuByKeys(ledgerList(), 'd');
    // The only log row is that delete, so its time is the one the audit must name.
    const QString deletedAt = m_folder->rows("select loggedAt from OperationLog")[0][0];
    const QList<QStringList> shown = auditInTheWindow(QDate(2016, 5, 1), QDate(2016, 5, 31));
    // Columns: number, kind of finding, detail, receipt date. The deleted number names who deleted
    // it and when; a number never stored has no record.
    const QList<QStringList> expected = {
        {"0000003", "缺号", QStringLiteral("admin 于 %1 删除").arg(deletedAt), ""},
        {"0000004", "重号", "与前一张收据编号相同", "2016-05-06 10:00:00"},
        {"0000004", "作废", "", "2016-05-06 10:00:00"},
        {"0000006", "缺号", "无记录", ""},
        {"0000007", "日期倒序", "早于 0000004 的日期 2016-05-06", "2016-05-01 10:00:00"},
        {"A-002", "缺号", "无记录", ""},
    };
    QCOMPARE(shown, expected);
}

QList<QStringList> AuditLogTest::auditInTheWindow(const QDate &firstDay, const QDate &lastDay)
{
    QList<QStringList> shown;
    const NextModalWindow audit([&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), "收据编号核对");
        dialog->findChild<QDateEdit *>("auditFirstDay")->setDate(firstDay);
        dialog->findChild<QDateEdit *>("auditLastDay")->setDate(lastDay);
        // Alt+K runs the audit, and the rows are read while the window is still open.
        pressAlt(dialog, Qt::Key_K);
        const SortableRows *rows = dialog->findChild<CSortListCtrl *>("auditList")->listModel();
        for (int row = 0; row < rows->rowCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < NumberAudit::ColumnCount; ++column)
                texts << rows->text(row, column);
            shown << texts;
        }
        dialog->close();
    });
    // The data menu's 'n' opens the number audit window.
    chooseFromDataMenu(m_main.get(), 'n');
    return shown;
}

void AuditLogTest::logKeyIsItsOwnersAlone()
{
    if (onServerEngine())
        QSKIP("the server keeps its log's key itself");
    const QString key = LogKey::pathFor(m_folder->storeEntry());
    // No key exists until the first logged change.
    QVERIFY(!QFile::exists(key));
    CReceiptBookDlg *window = openMainWindow();
    fillForm(window, "甲", "10");
    chooseFromSaveMenu(window, 's');
    QVERIFY(QFile::exists(key));
    // Every group and other bit: none of them may be set, while the owner must be able to read.
    constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(key).permissions() & Others, QFileDevice::Permissions());
    QVERIFY(QFileInfo(key).permissions() & QFileDevice::ReadOwner);
}

void AuditLogTest::numberAuditNamesTheDeletedFirstNumbers()
{
    CReceiptBookDlg *window = openMainWindow();
    for (const char *payer : {"甲", "乙", "丙", "丁"}) {
        fillForm(window, payer, "10");
        chooseFromSaveMenu(window, 's');
    }
    // The first two receipts the ledger issued are deleted through the program.
    for (int i = 0; i < 2; ++i) {
        // Row 0 is taken each time, so the loop deletes 0000001 and then 0000002, as the
        // comparison below expects.
        ledgerList()->selectOnly(0);
        m_boxes->answerNext(QMessageBox::Ok);
        chooseFromRecordMenuByKeys(ledgerList(), 'd');
    }
    const QList<QStringList> deleted =
        m_folder->rows("select receiptNo, loggedAt from OperationLog where action = 'delete'"
                       " order by id");
    QCOMPARE(deleted.size(), 2);
    const QDate today = QDate::currentDate();
    // Yesterday to today covers the saves just made.
    const QList<QStringList> shown = auditInTheWindow(today.addDays(-1), today);
    QCOMPARE(shown,
             (QList<QStringList>{
                 {"0000001", "缺号", QStringLiteral("admin 于 %1 删除").arg(deleted[0][1]), ""},
                 {"0000002", "缺号", QStringLiteral("admin 于 %1 删除").arg(deleted[1][1]), ""},
             }));
    // A period before the lowest receipt held lists nothing of it.
    QCOMPARE(auditInTheWindow(today.addDays(-40), today.addDays(-30)), QList<QStringList>());
}

void AuditLogTest::logWindowFiltersAndSorts()
{
    CReceiptBookDlg *window = openMainWindow();
    for (const char *payer : {"甲", "乙"}) {
        fillForm(window, payer, "10");
        chooseFromSaveMenu(window, 's');
    }
    ledgerList()->selectOnly(0);
    // Voids 0000001, adding a third row.
    chooseFromRecordMenuByKeys(ledgerList(), 'r');
    // Row 2 is given to 张三 so the user column has two values to sort.
    tamper(*m_folder, "update OperationLog set userName = '张三' where id = 2");
    QStringList byDefault;
    QStringList filtered;
    QStringList sorted;
    const auto column = [](QWidget *dialog, int at) {
        return columnTexts(*dialog->findChild<CSortListCtrl *>("logList")->listModel(), at);
    };
    {
        const NextModalWindow log([&](QWidget *dialog) {
            // By default the list is newest first: void, save, save.
            byDefault = column(dialog, 4);
            auto *action = dialog->findChild<QComboBox *>("logAction");
            // Filtering on the save action with Alt+Q leaves both saves; the numbers are in column
            // 5.
            action->setCurrentIndex(action->findText("保存"));
            pressAlt(dialog, Qt::Key_Q);
            filtered = column(dialog, 5);
            auto *list = dialog->findChild<CSortListCtrl *>("logList");
            // Clicking header section 2, the user column, sorts by user.
            QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(list->horizontalHeader()->sectionViewportPosition(2) + 5, 5));
            sorted = column(dialog, 2);
            dialog->close();
        });
        chooseFromDataMenu(window, 'l');
    }
    QCOMPARE(byDefault, (QStringList{"作废", "保存", "保存"}));
    QCOMPARE(filtered, (QStringList{"0000002", "0000001"}));
    QCOMPARE(sorted, (QStringList{"admin", "张三"}));
}

void AuditLogTest::logListKeepsTheRowsOfItsFill()
{
    constexpr int Rows = 250; // more than two pages
    for (int i = 0; i < Rows; ++i)
        QVERIFY(OperationLog::record(Admin, {{LogAction::Backup, 0, QString(), QString(), "{}"}}));
    LogRows rows;
    QVERIFY(rows.fill({}));
    // Newest first: id 250 is at the top.
    QCOMPARE(rows.text(0, LogRows::Id), QString::number(Rows));
    // Another machine logs a row while the list is open; scrolling reads the rest of the ids.
    QVERIFY(OperationLog::record("张三", {{LogAction::Login, 0, QString(), QString(), "{}"}}));
    // The model keeps the rows of its fill. The row logged afterwards appears neither when
    // scrolling reads the bottom ids nor after sorting; only a new fill gives 251 rows.
    QCOMPARE(rows.rowCount(), Rows);
    QCOMPARE(rows.text(Rows - 1, LogRows::Id), "1");
    QCOMPARE(rows.text(0, LogRows::Id), QString::number(Rows));
    rows.sortByColumn(LogRows::User);
    QCOMPARE(rows.rowCount(), Rows);
    QCOMPARE(columnTexts(rows, LogRows::User).filter("张三"), QStringList());
    QVERIFY(rows.fill({}));
    QCOMPARE(rows.rowCount(), Rows + 1);
}

void AuditLogTest::changeOfAUserGoneMeanwhileRecordsNothing()
{
    openMainWindow();
    const QString before = lastId();
    onUsersPage([this](QWidget *page) {
        auto *users = page->findChild<CSortListCtrl *>("1036");
        // Row 1 is marked, and the next statement deletes 张三 from under it.
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {},
                          users->visualRect(users->model()->index(1, 1)).center());
        // Another machine deletes 张三 meanwhile.
        m_folder->exec("delete from \"USER\" where userName = '张三'");
        // Button 1053 changes the right of a user that no longer exists.
        page->findChild<QPushButton *>("1053")->click();
    });
    // Nothing is logged for a change that reached no user.
    QCOMPARE(rowsAfter(before), QList<QStringList>());
}

void AuditLogTest::directLoginIsRecorded()
{
    // Remembers a direct login as admin for this store.
    QVERIFY(DirectLogin::remember(m_folder->storeEntry(), Admin, true));
    // The scope guard cancels the remembered login even when a check fails.
    const auto forget = qScopeGuard([] { DirectLogin::cancel(); });
    // Closes the main window as soon as it shows, so InitInstance returns.
    const NextModalWindow mainWindow([](QWidget *window) { window->close(); });
    CReceiptBookApp(m_folder->path()).InitInstance();
    checkRows(rowsAfter("0"), {{"login", Admin, "", "", "{\"user\":\"admin\",\"direct\":\"1\"}"}});
}

void AuditLogTest::lostKeyRefusesChangesUntilANewOneIsMade()
{
    if (onServerEngine())
        QSKIP("the server keeps its log's key itself");
    CReceiptBookDlg *window = openMainWindow();
    fillForm(window, "甲", "10");
    chooseFromSaveMenu(window, 's');
    // The key is removed after one logged save.
    QVERIFY(QFile::remove(LogKey::pathFor(m_folder->storeEntry())));
    m_boxes->clear();
    fillForm(window, "乙", "20");
    chooseFromSaveMenu(window, 's');
    // The refusal must tell the clerk about the --new-log-key option, and the second receipt is
    // not stored.
    QVERIFY2(m_boxes->texts().join('\n').contains("--new-log-key"),
             qPrintable(m_boxes->texts().join('\n')));
    QCOMPARE(m_folder->rows("select name from NewReceipt"), QList<QStringList>{{"甲"}});

    // The first run makes a key and gives status 0.
    QCOMPARE(runWithoutDisplay(m_folder->path(), "--new-log-key").status, 0);
    QCOMPARE(runWithoutDisplay(m_folder->path(), "--new-log-key").status, 1); // the new key stays

    // The form still holds 乙's receipt, so saving again stores it under the new key.
    chooseFromSaveMenu(window, 's');
    QCOMPARE(m_folder->rows("select name from NewReceipt order by id"),
             (QList<QStringList>{{"甲"}, {"乙"}}));
    // The row logged under the lost key no longer checks out with the new one, so verification
    // names row 1.
    QVERIFY(LogChain::verify()->text().startsWith("第 1 号记录不符"));
}

QTEST_MAIN(AuditLogTest)
#include "tst_auditlog.moc"
