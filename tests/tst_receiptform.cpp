/*
 * Drives the receipt book's main dialog through keys, clicks and menus, then checks the widgets,
 * the rows stored in the database and the message boxes it raised. Before each test, init builds a
 * fresh program folder with its store and a recorder that catches message boxes and answers them.
 * It also sets the USER_SET defaults: company, payee, remark, payment method, item and next number
 * 0000041. open() creates the dialog from the folder's session and settings with a chosen user
 * right. Controls are found by their numeric object names. cleanup destroys the dialog first, then
 * the recorder, then the folder.
 */
#include "TestSupport.h"

#include "app/CReceiptBookApp.h"
#include "core/base/Notices.h"
#include "core/receipts/Ledger.h"
#include "core/users/DirectLogin.h"
#include "gui/controls/CAutoCompleteCombo.h"
#include "gui/controls/DialogUnits.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/reports/CSortListCtrl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// The user right open() gives by default. The ordinary-user test passes a different right.
const QString Admin = QStringLiteral("管理员");

// A missing control stops the whole run with qFatal rather than failing one check, since every
// caller uses the pointer straight away.
template <typename T> T *control(QWidget *window, const char *id)
{
    T *found = window->findChild<T *>(QLatin1String(id));
    if (!found)
        qFatal("control %s not found", id);
    return found;
}

// The text of an editable combo lives in its line edit, so typing and reading go through it.
QLineEdit *editOf(QWidget *window, const char *comboId)
{
    return control<QComboBox>(window, comboId)->lineEdit();
}

// Clears the selection, then adds each listed row as a whole row, so several separate rows can be
// selected together.
void selectRows(CSortListCtrl *list, const QList<int> &rows)
{
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class ReceiptFormTest : public QObject
{
    Q_OBJECT
private slots:
    // The USER_SET update sets the defaults the form refills after each save. The next number
    // 0000041 is what most tests expect to see.
    void init();
    void cleanup();

    void clerkSavesAReceiptAfterDirectLogin();
    void numbering_data();
    void numbering();
    void numberTakenMeanwhileGivesWayToTheStoresNext();
    void followingReceiptsCountOnPast32Bits();
    void unstorableAmountIsRefusedAndTheFormKept_data();
    void unstorableAmountIsRefusedAndTheFormKept();
    void typedAmountsAreStoredAsReadOrRefused_data();
    void typedAmountsAreStoredAsReadOrRefused();
    void typedNumberHeldIsRefusedAndTheNextNeverGoesBack();
    void busyLedgerSaysSoAndKeepsTheForm();
    void modifyKeepsNumberAndStatus();
    void correctionOfADeletedReceiptIsRefusedAndKept();
    void deleteSelectsTheRowThatFollows();
    void deleteSeveralRows();
    void deleteAndVoidNeedASelection();
    void voidActsOnTheFirstSelectedRowOnly();
    void coloursFollowTheirRowsAfterADelete();
    void pendingModifyStaysOnItsReceipt();
    void deletingTheOpenReceiptLeavesModifyMode();
    void ordinaryUserIsRestricted();
    void administratorGetsTheRecordMenu();
    void recordMenuByRightClickActsOnTheRow_data();
    void recordMenuByRightClickActsOnTheRow();
    void enterOnTheRealDeleteQuestionKeepsTheReceipt();
    void escapeAsksBeforeTypedValuesAreLost();
    void escapeClosesAnUntouchedForm();
    void tabLeavesTheLedger_data();
    void tabLeavesTheLedger();
    void keysOpenTheDateBoxCalendar_data();
    void keysOpenTheDateBoxCalendar();
    void shiftF10OpensTheRecordMenuAndEnterOpensTheRow();
    void newFromRecordCopiesTheRowAsANewReceipt();
    void enterMovesToTheNextField();
    void keysClerksKnowSaveAndMove();
    void newStartsOnThePayerAndTheRemarkIsSelectedWhenEntered();
    void wheelStepsTheAmountAndTheDate();
    void capitalsFollowTheTypedAmount();
    void typingInsideTheAmount_data();
    void typingInsideTheAmount();
    void typingInsideAnyFieldKeepsTheCaret();
    void awkwardTextsAreKeptByteIdentical();
    void lostStoreChangesNothing();
    void receiptAndNextNumberAreStoredTogether();
    void ledgerShowsIdsDatesAndAmountsWhole();
    void mainWindowFitsTheScreen();
    void displayRangeIsStored();
    void itemCombosAreFilledFromTheirLists();

private:
    CReceiptBookDlg *open(const QString &right = Admin);
    void typeAndSaveAReceipt(CReceiptBookDlg *window);
    void addReceipts(int count, const QString &status = "");
    int storedCount() const;

    // Owns the program folder with its store, session and settings, for the length of one test.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Catches each message box the dialog raises and gives the answers queued with answerNext.
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // The dialog under test. It is built from the folder's session and settings, so it must be
    // destroyed before the folder.
    std::unique_ptr<CReceiptBookDlg> m_window;
};

void ReceiptFormTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_folder->exec("update USER_SET set companySet = '某某公司', payeeSet = '李四',"
                   " remarkSet = '备注', payModuleSet = '现金', nameSet = '房租',"
                   " NOSet = '0000041'");
}

void ReceiptFormTest::cleanup()
{
    // The dialog goes first, while the recorder and the folder it was built from still exist.
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

CReceiptBookDlg *ReceiptFormTest::open(const QString &right)
{
    // The session is filled in before the dialog is built, because the dialog is constructed from
    // it.
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = right;
    m_window = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_window->show();
    // Failing to expose the window aborts the run, since no key or click test can work without it.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qFatal("main window not shown");
    return m_window.get();
}

// Inserts receipts numbered 0000001 upwards, with payer "payer 0" upwards and amounts of 10, 20,
// 30 and so on. For 3 receipts that is 10, 20 and 30, and their ids are taken as 1 to 3. An empty
// status shows as 正常, and "0" shows as 作废.
void ReceiptFormTest::addReceipts(int count, const QString &status)
{
    for (int i = 0; i < count; ++i)
        m_folder->exec("insert into NewReceipt (NO, Ndate, name, money, standby1)"
                       " values (?, '2016-05-20 08:00:00', ?, ?, ?)",
                       {QString::asprintf("%.7d", i + 1), QStringLiteral("payer %1").arg(i),
                        (i + 1) * 10.0, status});
}

int ReceiptFormTest::storedCount() const
{
    // Counts every row of NewReceipt, voided ones included.
    return m_folder->rows("select count(*) from NewReceipt")[0][0].toInt();
}

// Types a payer and an amount into a dialog it did not open itself, saves, and checks the result.
// Afterwards the ledger holds the receipt and the number has moved on. The typed fields are empty,
// and the default fields are refilled from USER_SET.
void ReceiptFormTest::typeAndSaveAReceipt(CReceiptBookDlg *window)
{
    // Clicks and key presses reach the fields only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QLineEdit *payer = editOf(window, "1037");
    QTest::mouseClick(payer, Qt::LeftButton);
    QVERIFY(payer->hasFocus());
    typeInto(payer, QStringLiteral("张三"));
    auto *amount = control<QLineEdit>(window, "1023");
    amount->selectAll();
    QTest::keyClicks(amount, "1234.5");
    // The capitals are worked out while the amount is typed, before any save.
    QCOMPARE(control<QLineEdit>(window, "1010")->text(), "壹仟贰佰叁拾肆元伍角");
    chooseFromSaveMenu(window, 's');

    CSortListCtrl *list = control<CSortListCtrl>(window, "1000");
    QCOMPARE(list->listModel()->rowCount(), 1);
    // The receipt takes the number the form showed. The amount is shown with two decimals, though
    // 1234.5 was typed.
    QCOMPARE(list->listModel()->text(0, Ledger::Number), "0000041");
    QCOMPARE(list->listModel()->text(0, Ledger::Payer), "张三");
    QCOMPARE(list->listModel()->text(0, Ledger::Amount), "1234.50");
    QCOMPARE(list->listModel()->text(0, Ledger::Status), "正常");
    QCOMPARE(list->selectedRowIndexes(), QList<int>{0});
    // Saving moves the number field on by one, from 0000041 to 0000042.
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000042");
    QCOMPARE(editOf(window, "1037")->text(), "");
    QCOMPARE(amount->text(), "");
    QCOMPARE(control<QLineEdit>(window, "1010")->text(), "");
    QCOMPARE(editOf(window, "1002")->text(), "");
    QCOMPARE(editOf(window, "1026")->text(), "某某公司");
    QCOMPARE(editOf(window, "1025")->text(), "李四");
    QCOMPARE(editOf(window, "1005")->text(), "现金");
    QCOMPARE(control<QPlainTextEdit>(window, "1007")->toPlainText(), "备注");
    // The summary counts receipts with two digits (01张) and shows the total with two decimals.
    QCOMPARE(control<QLabel>(window, "1062")->text(),
             " 统计:  汇总单据: 01张    汇总金额: 1234.50元");
}

// Starts the whole program through its direct-login path and saves one receipt in it. The admin
// user is inserted and remembered for direct login. The scope guard cancels that again even if a
// check fails.
void ReceiptFormTest::clerkSavesAReceiptAfterDirectLogin()
{
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('admin', '管理员', '')");
    QVERIFY(DirectLogin::remember(m_folder->storeEntry(), "admin", true));
    const auto forget = qScopeGuard([] { DirectLogin::cancel(); });
    const QString startFolder = QDir::currentPath();
    // The program is started with the folder as its current directory. The old directory is
    // restored right after the dialog closes and before any check can return.
    QVERIFY(QDir::setCurrent(m_folder->path()));
    bool done = false;
    // InitInstance blocks in the dialog's own event loop, so this runs only once that loop has
    // started. If no modal dialog is active, done stays false and the test fails.
    QTimer::singleShot(0, [this, &done] {
        auto *window = qobject_cast<CReceiptBookDlg *>(QApplication::activeModalWidget());
        if (!window)
            return;
        typeAndSaveAReceipt(window);
        // done is true only when no check inside failed, since a QVERIFY there returns only from
        // the lambda.
        done = !QTest::currentTestFailed();
        window->close();
    });
    CReceiptBookApp().InitInstance();
    QDir::setCurrent(startFolder);
    QVERIFY(done);
    const auto stored = m_folder->rows("select NO, name, Nitems, money, company, Naccountant,"
                                       " payMoudle, remark, standby1, substr(Ndate, 1, 10)"
                                       " from NewReceipt");
    // Money comes back from the store as 1234.5, the item and defaults come from USER_SET, the
    // status is empty, and the date is today's.
    QCOMPARE(stored,
             (QList<QStringList>{{"0000041", "张三", "房租", "1234.5", "某某公司", "李四", "现金",
                                  "备注", "", QDate::currentDate().toString("yyyy-MM-dd")}}));
    // The next number and the item used are written back to USER_SET.
    QCOMPARE(m_folder->rows("select NOSet, nameSet from USER_SET")[0],
             (QStringList{"0000042", "房租"}));
}

void ReceiptFormTest::numbering_data()
{
    // The next number comes from the digits of the typed number. Width is kept to at least seven
    // digits, and text with no digits leaves it at 0000041. " 99x" gives 0000100: the blank and
    // the trailing letter are dropped. The last three rows need arithmetic beyond 64 bits.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("next");
    QTest::newRow("sequence") << "0000123"
                              << "0000124";
    QTest::newRow("not numeric, the next number stays") << "ABC"
                                                        << "0000041";
    QTest::newRow("more than seven digits") << "123456789"
                                            << "123456790";
    QTest::newRow("empty, the next number stays") << ""
                                                  << "0000041";
    QTest::newRow("blanks and digits") << " 99x"
                                       << "0000100";
    QTest::newRow("date-based, past 32 bits") << "20160520001"
                                              << "20160520002";
    QTest::newRow("largest 64-bit number") << "9223372036854775807"
                                           << "9223372036854775808";
    QTest::newRow("past 64 bits") << "99999999999999999999"
                                  << "100000000000000000000";
    QTest::newRow("past 64 bits with a tail") << "12345678901234567890123-A"
                                              << "12345678901234567890124";
}

void ReceiptFormTest::numbering()
{
    QFETCH(QString, typed);
    QFETCH(QString, next);
    CReceiptBookDlg *window = open();
    control<QLineEdit>(window, "1027")->setText(typed);
    control<QLineEdit>(window, "1023")->setText("5");
    chooseFromSaveMenu(window, 's');
    // The typed number is stored as typed, even when it is not numeric.
    QCOMPARE(m_folder->rows("select NO from NewReceipt")[0][0], typed);
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), next);
    // The next number shown in the form is also the one stored in USER_SET.
    QCOMPARE(m_folder->rows("select NOSet from USER_SET")[0][0], next);
}

// When the store's next number has moved past the one the form shows, the save takes the store's
// number. Here that is 0000045, not 0000041, and the next becomes 0000046.
void ReceiptFormTest::numberTakenMeanwhileGivesWayToTheStoresNext()
{
    CReceiptBookDlg *window = open();
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000041");
    // Another machine on the same store saved four receipts since this form was begun.
    m_folder->exec("update USER_SET set NOSet = '0000045'");
    control<QLineEdit>(window, "1023")->setText("5");
    chooseFromSaveMenu(window, 's');
    QCOMPARE(m_folder->rows("select NO from NewReceipt"), (QList<QStringList>{{"0000045"}}));
    const SortableRows *rows = control<CSortListCtrl>(window, "1000")->listModel();
    QCOMPARE(rows->text(rows->rowCount() - 1, Ledger::Number), "0000045");
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000046");
    QCOMPARE(m_folder->rows("select NOSet from USER_SET")[0][0], "0000046");
}

// 20160520001 is above 4294967295, so it does not fit in 32 bits. Three saves still count on to
// 003, and the next number is 004.
void ReceiptFormTest::followingReceiptsCountOnPast32Bits()
{
    CReceiptBookDlg *window = open();
    control<QLineEdit>(window, "1027")->setText("20160520001");
    for (int i = 0; i < 3; ++i) {
        control<QLineEdit>(window, "1023")->setText("5");
        chooseFromSaveMenu(window, 's');
    }
    QCOMPARE(m_folder->rows("select NO from NewReceipt order by id"),
             (QList<QStringList>{{"20160520001"}, {"20160520002"}, {"20160520003"}}));
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "20160520004");
}

void ReceiptFormTest::unstorableAmountIsRefusedAndTheFormKept_data()
{
    // Every row is refused with a warning. A zero total has its own message. 309 nines is more
    // than the largest double. 1e20 is beyond what the store can hold. At most twelve integer
    // digits are accepted, and 999999999999.996 rounds to 1000000000000.00, which is thirteen
    // digits.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero") << "0.00"
                          << "总金额为0.00，无收据内容可保存!";
    QTest::newRow("beyond any number")
        << QString(309, QLatin1Char('9')) << "金额太大，无法保存，请检查金额!";
    QTest::newRow("beyond the server's numbers") << "100000000000000000000"
                                                 << "金额太大，无法保存，请检查金额!";
    QTest::newRow("thirteen integer digits") << "1000000000000"
                                             << "金额太大，无法保存，请检查金额!";
    QTest::newRow("rounded up to thirteen digits") << "999999999999.996"
                                                   << "金额太大，无法保存，请检查金额!";
}

void ReceiptFormTest::unstorableAmountIsRefusedAndTheFormKept()
{
    QFETCH(QString, amount);
    QFETCH(QString, message);
    CReceiptBookDlg *window = open();
    typeInto(editOf(window, "1037"), "王五");
    // An untouched amount field shows 0.00.
    QCOMPARE(control<QLineEdit>(window, "1023")->text(), "0.00");
    control<QLineEdit>(window, "1023")->setText(amount);
    chooseFromSaveMenu(window, 's');
    // Exactly one warning box, captioned 注意. Nothing is stored, the payer and amount stay as
    // typed, and the number does not advance.
    QCOMPARE(m_boxes->requests().size(), 1);
    const MessageBoxes::Request &box = m_boxes->requests()[0];
    QCOMPARE(box.text, message);
    QCOMPARE(box.caption, "注意");
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(storedCount(), 0);
    QCOMPARE(editOf(window, "1037")->text(), "王五");
    QCOMPARE(control<QLineEdit>(window, "1023")->text(), amount);
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000041");
}

void ReceiptFormTest::typedAmountsAreStoredAsReadOrRefused_data()
{
    // Full-width digits, the ideographic full stop, ASCII and full-width thousands commas, spaces
    // and a leading yuan sign are all read as numbers. Exponents, letters and a second point are
    // refused, with the typed text quoted. An empty field and a zero total get their own messages,
    // though 0 still shows 零元整 as capitals.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("capitals");
    QTest::addColumn<QString>("stored"); // empty: refused with the message
    QTest::addColumn<QString>("message");
    const struct {
        const char *typed, *capitals, *stored, *message;
    } cases[] = {
        {"１２．５", "壹拾贰元伍角", "12.50", ""},
        {"１０００", "壹仟元整", "1000.00", ""},
        {"12。5", "壹拾贰元伍角", "12.50", ""},
        {"1,000.00", "壹仟元整", "1000.00", ""},
        {"1 000", "壹仟元整", "1000.00", ""},
        {"1，000", "壹仟元整", "1000.00", ""},
        {"￥500", "伍佰元整", "500.00", ""},
        {"０．５", "伍角", "0.50", ""},
        {"0.05", "伍分", "0.05", ""},
        {"abc", "（金额不是一个数字）", "", "金额“abc”不是一个数字，请检查金额!"},
        {"1e3", "（金额不是一个数字）", "", "金额“1e3”不是一个数字，请检查金额!"},
        {"12.3.4", "（金额不是一个数字）", "", "金额“12.3.4”不是一个数字，请检查金额!"},
        {"", "", "", "金额没有填写，无收据内容可保存!"},
        {"0", "零元整", "", "总金额为0.00，无收据内容可保存!"},
    };
    // A row is named after its typed text, or "empty" when nothing is typed.
    for (const auto &c : cases)
        QTest::addRow("%s", *c.typed ? c.typed : "empty")
            << QString::fromUtf8(c.typed) << QString::fromUtf8(c.capitals)
            << QString::fromUtf8(c.stored) << QString::fromUtf8(c.message);
}

void ReceiptFormTest::typedAmountsAreStoredAsReadOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, capitals);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    typeInto(editOf(window, "1037"), "王五");
    auto *amount = control<QLineEdit>(window, "1023");
    amount->setFocus();
    amount->selectAll();
    // Backspace over the selection empties the field before typing, whatever it held.
    QTest::keyClick(amount, Qt::Key_Backspace);
    // As an input method commits them: one character at a time.
    typeInto(amount, typed);
    // The field keeps the text exactly as typed. Only the capitals and the stored value are worked
    // out from it.
    QCOMPARE(amount->text(), typed);
    QCOMPARE(control<QLineEdit>(window, "1010")->text(), capitals);
    chooseFromSaveMenu(window, 's');
    // An empty expected value means the save must be refused with the given message.
    if (stored.isEmpty()) {
        QCOMPARE(m_boxes->texts(), QStringList{message});
        QCOMPARE(storedCount(), 0);
        QCOMPARE(amount->text(), typed);
        QCOMPARE(editOf(window, "1037")->text(), "王五");
        return;
    }
    QVERIFY2(m_boxes->requests().isEmpty(), qPrintable(m_boxes->texts().join('\n')));
    // Money is formatted to two decimals in SQL, so 12.5 and 12.50 compare equal.
    QCOMPARE(m_folder->rows("select printf('%.2f', money), name from NewReceipt"),
             (QList<QStringList>{{stored, "王五"}}));
    const SortableRows *rows = control<CSortListCtrl>(window, "1000")->listModel();
    QCOMPARE(rows->text(0, Ledger::Amount), stored);
}

void ReceiptFormTest::typedNumberHeldIsRefusedAndTheNextNeverGoesBack()
{
    // Receipts 0000001 to 0000003 exist. The 0000002 held by the second one, with payer "payer 1",
    // must be refused.
    addReceipts(3);
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *number = control<QLineEdit>(window, "1027");
    const auto saveWithNumber = [&](const QString &typed) {
        number->setFocus();
        number->selectAll();
        QTest::keyClick(number, Qt::Key_Backspace);
        QTest::keyClicks(number, typed);
        auto *amount = control<QLineEdit>(window, "1023");
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, "5");
        chooseFromSaveMenu(window, 's');
    };
    saveWithNumber("0000002");
    // The message names the holder's date and payer. Nothing is stored, and the typed number is
    // kept so it can be changed.
    QCOMPARE(m_boxes->texts(),
             QStringList{"收据编号 0000002 已被使用（2016-05-20 payer 1），请换一个编号。"});
    QCOMPARE(storedCount(), 3);
    QCOMPARE(number->text(), "0000002");
    m_boxes->clear();
    // The same number in full-width digits, as a Chinese input method types it.
    number->selectAll();
    QTest::keyClick(number, Qt::Key_Backspace);
    // Full-width digits are read as the same number 0000002.
    typeInto(number, QStringLiteral("００００００２"));
    chooseFromSaveMenu(window, 's');
    QCOMPARE(m_boxes->texts(),
             QStringList{"收据编号 0000002 已被使用（2016-05-20 payer 1），请换一个编号。"});
    QCOMPARE(storedCount(), 3);
    m_boxes->clear();
    // A free number behind the next one is stored; the next number stays where it was.
    saveWithNumber("0000005");
    QVERIFY(m_boxes->requests().isEmpty());
    // Saving a free number below the next one leaves the next number at 0000041, both in the form
    // and in USER_SET.
    QCOMPARE(number->text(), "0000041");
    QCOMPARE(m_folder->rows("select NOSet from USER_SET")[0][0], "0000041");
    // The last save cleared the amount, so this save has nothing to store.
    chooseFromSaveMenu(window, 's'); // nothing typed: refused, nothing stored
    QCOMPARE(m_boxes->texts(), QStringList{"金额没有填写，无收据内容可保存!"});
    saveWithNumber("0000041");
    // Typing the next number itself advances it to 0000042.
    QCOMPARE(number->text(), "0000042");
    QCOMPARE(m_folder->rows("select NO from NewReceipt order by id"),
             (QList<QStringList>{{"0000001"}, {"0000002"}, {"0000003"}, {"0000005"}, {"0000041"}}));
}

// While another copy holds the store's lock, both opening a row for correction and saving are
// refused as busy. Everything typed is kept. Once the lock is released, the same form saves as
// receipt 4 with number 0000041.
void ReceiptFormTest::busyLedgerSaysSoAndKeepsTheForm()
{
    addReceipts(3);
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    typeInto(editOf(window, "1037"), "王五");
    auto *list = control<CSortListCtrl>(window, "1000");
    {
        // The lock is held only inside this block, and released when otherCopy goes out of scope.
        LedgerLockHolder otherCopy(m_folder->storePath());
        QVERIFY(otherCopy.isHolding());
        // Opening a row: the form stays as it was, no correction begins.
        list->setFocus();
        list->selectOnly(1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(m_boxes->texts(), QStringList{Notices::StoreBusy});
        QVERIFY(!inModifyMode(window));
        QCOMPARE(editOf(window, "1037")->text(), "王五");
        QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000041");
        m_boxes->clear();
        // Saving: refused as busy, the form kept.
        auto *amount = control<QLineEdit>(window, "1023");
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, "12.5");
        chooseFromSaveMenu(window, 's');
        QCOMPARE(m_boxes->texts(), QStringList{Notices::StoreBusy});
        QCOMPARE(editOf(window, "1037")->text(), "王五");
        QCOMPARE(amount->text(), "12.5");
    }
    m_boxes->clear();
    chooseFromSaveMenu(window, 's');
    // No box this time: the kept payer and amount 12.5 are saved.
    QVERIFY(m_boxes->requests().isEmpty());
    QCOMPARE(m_folder->rows("select name, NO from NewReceipt where id = 4"),
             (QList<QStringList>{{"王五", "0000041"}}));
}

// Opening receipt 2 with 't' starts a correction. Its number, status, amount and issue time are
// kept when it is saved again. Only the edited payer and payee change, and no new receipt is
// added.
void ReceiptFormTest::modifyKeepsNumberAndStatus()
{
    addReceipts(3);
    // Receipt 2 is voided, so the correction must keep the status "0".
    m_folder->exec("update NewReceipt set standby1 = '0' where id = 2");
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    list->selectOnly(1);
    QVERIFY(chooseFromRecordMenuByKeys(list, 't'));
    // In correction mode the save button reads 修改并打印.
    QCOMPARE(control<QPushButton>(window, "6")->text(), "修改并打印(&M)");
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000002");
    // Receipt 2 was stored with 20, which shows as 20.00 and 贰拾元整.
    QCOMPARE(control<QLineEdit>(window, "1023")->text(), "20.00");
    QCOMPARE(control<QLineEdit>(window, "1010")->text(), "贰拾元整");
    QCOMPARE(control<QDateEdit>(window, "1008")->date(), QDate(2016, 5, 20));
    QLineEdit *payer = editOf(window, "1037");
    payer->clear();
    typeInto(payer, "新单位");
    // The number stays as stored: the field takes no keys.
    auto *number = control<QLineEdit>(window, "1027");
    QVERIFY(number->isReadOnly());
    number->setFocus();
    QTest::keyClicks(number, "99");
    QCOMPARE(number->text(), "0000002");
    editOf(window, "1025")->setText("赵六");
    // Selecting another row does not change which receipt the save corrects.
    list->selectOnly(0); // the form stays on the receipt it shows
    chooseFromSaveMenu(window, 's');

    QCOMPARE(m_folder->rows("select NO, name, standby1, printf('%.2f', money) from NewReceipt"
                            " where id = 2")[0],
             (QStringList{"0000002", "新单位", "0", "20.00"}));
    // The time it was issued stays.
    QCOMPARE(m_folder->rows("select Ndate from NewReceipt where id = 2")[0][0],
             "2016-05-20 08:00:00");
    QCOMPARE(m_folder->rows("select name from NewReceipt where id = 1")[0][0], "payer 0");
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Payer),
             (QStringList{"payer 0", "新单位", "payer 2"}));
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Number),
             (QStringList{"0000001", "0000002", "0000003"}));
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Status),
             (QStringList{"正常", "作废", "正常"}));
    // After the save, the selection returns to the corrected row.
    QCOMPARE(list->selectedRowIndexes(), QList<int>{1});
    QVERIFY(!inModifyMode(window));
    QCOMPARE(control<QPushButton>(window, "6")->text(), "打印并保存(&S)");
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000041");
    QVERIFY(!number->isReadOnly());
    // The payee typed in the correction becomes the new default, while the next number is left
    // alone.
    QCOMPARE(m_folder->rows("select NOSet, payeeSet from USER_SET")[0],
             (QStringList{"0000041", "赵六"}));
    QCOMPARE(storedCount(), 3);
}

// Double-clicking a row opens it for correction. If the receipt is deleted elsewhere before the
// save, the save is refused. The form stays in correction mode with the edit intact, and the
// ledger is reloaded without the receipt.
void ReceiptFormTest::correctionOfADeletedReceiptIsRefusedAndKept()
{
    addReceipts(3);
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    doubleClick(list->viewport(), list->visualRect(list->model()->index(1, 1)).center());
    QVERIFY(inModifyMode(window));
    QLineEdit *payer = editOf(window, "1037");
    payer->clear();
    typeInto(payer, "更正");
    // Another machine deletes the receipt meanwhile.
    m_folder->exec("delete from NewReceipt where id = 2");
    chooseFromSaveMenu(window, 's');
    QCOMPARE(m_boxes->texts(), QStringList{"该收据已被删除，修改没有保存。"});
    QVERIFY(inModifyMode(window));
    QCOMPARE(payer->text(), "更正");
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Number), (QStringList{"0000001", "0000003"}));
    // The two remaining receipts hold 10 and 30. The total of 40.00 is passed as 4000, in
    // hundredths.
    QCOMPARE(control<QLabel>(window, "1062")->text(), Ledger::summaryFor(2, 4000));
    QCOMPARE(m_folder->rows("select count(*) from NewReceipt where name = '更正'")[0][0], "0");
}

// After a delete, the row that moved into the deleted row's place is selected, and focus stays on
// the ledger. Deleting the last row selects the new last row. Answering Cancel deletes nothing.
void ReceiptFormTest::deleteSelectsTheRowThatFollows()
{
    addReceipts(5);
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *list = control<CSortListCtrl>(window, "1000");

    list->selectOnly(2);
    m_boxes->answerNext(QMessageBox::Cancel);
    chooseFromRecordMenuByKeys(list, 'd');
    QCOMPARE(storedCount(), 5);

    list->selectOnly(2);
    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    chooseFromRecordMenuByKeys(list, 'd');
    const MessageBoxes::Request &box = m_boxes->requests().last();
    QCOMPARE(box.text, "确定要删除此项交易记录吗?");
    QCOMPARE(box.caption, "确认");
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // Row 2 held id 3, so id 4 now sits at index 2 and is selected.
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Id), (QStringList{"1", "2", "4", "5"}));
    QCOMPARE(list->selectedRowIndexes(), QList<int>{2});
    QVERIFY(list->hasFocus());

    list->selectOnly(3);
    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    chooseFromRecordMenuByKeys(list, 'd');
    // Index 3 was the last row, so the selection falls back to index 2.
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Id), (QStringList{"1", "2", "4"}));
    QCOMPARE(list->selectedRowIndexes(), QList<int>{2});
    QCOMPARE(m_folder->rows("select id from NewReceipt"),
             (QList<QStringList>{{"1"}, {"2"}, {"4"}}));
    // The three left hold 10, 20 and 40, for 70.00.
    QCOMPARE(control<QLabel>(window, "1062")->text(),
             " 统计:  汇总单据: 03张    汇总金额: 70.00元");
}

void ReceiptFormTest::deleteSeveralRows()
{
    addReceipts(10);
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    selectRows(list, {1, 4, 7});
    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    chooseFromRecordMenuByKeys(list, 'd');
    // A selection of several rows asks a different question from a single row.
    QCOMPARE(m_boxes->requests().last().text, "确定要删除选中的多条交易记录吗?");
    QCOMPARE(storedCount(), 7);
    // Rows 1, 4 and 7 held ids 2, 5 and 8.
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Id),
             (QStringList{"1", "3", "4", "6", "7", "9", "10"}));
    QCOMPARE(list->selectedRowIndexes(), QList<int>{6});

    selectRows(list, {0, 1, 2, 3, 4, 5, 6});
    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    chooseFromRecordMenuByKeys(list, 'd');
    QCOMPARE(storedCount(), 0);
    // Deleting every row leaves nothing selected and the summary at 00张 and 0.00.
    QCOMPARE(list->selectedRowIndexes(), QList<int>());
    QCOMPARE(control<QLabel>(window, "1062")->text(), " 统计:  汇总单据: 00张    汇总金额: 0.00元");
}

// With nothing selected, delete, void and new-from-record each warn under the 注意 caption. Nothing
// is removed.
void ReceiptFormTest::deleteAndVoidNeedASelection()
{
    addReceipts(2);
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    list->clearSelection();
    chooseFromRecordMenuByKeys(list, 'd');
    chooseFromRecordMenuByKeys(list, 'r');
    chooseFromRecordMenuByKeys(list, 'n');
    QCOMPARE(m_boxes->texts(), (QStringList{"请选择需要删除的项!", "请选择需要作废或还原的项!",
                                            "请选择需要查看的项!"}));
    for (const MessageBoxes::Request &box : m_boxes->requests())
        QCOMPARE(box.caption, "注意");
    QCOMPARE(storedCount(), 2);
}

// With two rows selected, void acts on the first only. Voiding stores "0", restoring stores an
// empty status, and the row text turns red or back to black.
void ReceiptFormTest::voidActsOnTheFirstSelectedRowOnly()
{
    addReceipts(5);
    m_folder->exec("update NewReceipt set standby1 = 'x' where id = 5");
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    selectRows(list, {1, 4});
    chooseFromRecordMenuByKeys(list, 'r');
    QCOMPARE(m_folder->rows("select id from NewReceipt where standby1 = '0'"),
             QList<QStringList>{{"2"}});
    QCOMPARE(list->listModel()->text(1, Ledger::Status), "作废");
    QCOMPARE(list->listModel()->rowTextColour(1), QColor(255, 0, 0));
    // All five receipts are counted, but the voided 20 is left out of the 150 total, giving
    // 130.00.
    QCOMPARE(control<QLabel>(window, "1062")->text(),
             " 统计:  汇总单据: 05张    汇总金额: 130.00元");

    list->selectOnly(1);
    chooseFromRecordMenuByKeys(list, 'r');
    QCOMPARE(m_folder->rows("select standby1 from NewReceipt where id = 2")[0][0], "");
    QCOMPARE(list->listModel()->text(1, Ledger::Status), "正常");
    QCOMPARE(list->listModel()->rowTextColour(1), QColor(0, 0, 0));

    // An unknown status shows no status text and is restored to normal.
    QCOMPARE(list->listModel()->text(4, Ledger::Status), "");
    list->selectOnly(4);
    chooseFromRecordMenuByKeys(list, 'r');
    QCOMPARE(m_folder->rows("select standby1 from NewReceipt where id = 5")[0][0], "");
    QCOMPARE(list->listModel()->text(4, Ledger::Status), "正常");
}

// Row colours belong to receipts, not positions: after a delete, and again after sorting, the
// voided receipt keeps its red.
void ReceiptFormTest::coloursFollowTheirRowsAfterADelete()
{
    addReceipts(4);
    m_folder->exec("update NewReceipt set standby1 = '0' where id = 3");
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    // Receipt 3 is voided and sits at row 2.
    QCOMPARE(list->listModel()->rowTextColour(2), QColor(255, 0, 0));
    list->selectOnly(0);
    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    chooseFromRecordMenuByKeys(list, 'd');
    // Deleting row 0 moves the voided receipt up to row 1.
    QCOMPARE(list->listModel()->rowTextColour(1), QColor(255, 0, 0));
    QCOMPARE(list->listModel()->rowTextColour(2), QColor(0, 0, 0));

    list->listModel()->sortByColumn(Ledger::Id);
    list->listModel()->sortByColumn(Ledger::Id); // descending: the voided row moves
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Id), (QStringList{"4", "3", "2"}));
    QCOMPARE(list->listModel()->rowTextColour(0), QColor(0, 0, 0));
    QCOMPARE(list->listModel()->rowTextColour(1), QColor(255, 0, 0));
}

// While receipt 3 is open for correction, voiding another row, deleting a third and re-sorting the
// ledger leave the correction on receipt 3. The save changes only that row.
void ReceiptFormTest::pendingModifyStaysOnItsReceipt()
{
    addReceipts(4);
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    list->selectOnly(2);
    QVERIFY(chooseFromRecordMenuByKeys(list, 't'));
    list->selectOnly(0);
    chooseFromRecordMenuByKeys(list, 'r');
    list->selectOnly(1);
    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    chooseFromRecordMenuByKeys(list, 'd');
    QVERIFY(inModifyMode(window));
    // Two sorts on the amount give descending order, so the rows run 40, 30, 10.
    list->listModel()->sortByColumn(Ledger::Amount);
    list->listModel()->sortByColumn(Ledger::Amount);
    editOf(window, "1037")->setText("改过的");
    chooseFromSaveMenu(window, 's');
    QCOMPARE(
        m_folder->rows("select id, name, standby1 from NewReceipt order by id"),
        (QList<QStringList>{{"1", "payer 0", "0"}, {"3", "改过的", ""}, {"4", "payer 3", ""}}));
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Payer),
             (QStringList{"payer 3", "改过的", "payer 0"}));
    // The selection follows the corrected receipt to its new index 1.
    QCOMPARE(list->selectedRowIndexes(), QList<int>{1});
}

// Deleting the receipt open for correction ends the correction. The number returns to 0000041 and
// can be typed again. The form keeps the deleted receipt's fields, so saving stores them as a new
// receipt 4.
void ReceiptFormTest::deletingTheOpenReceiptLeavesModifyMode()
{
    addReceipts(3);
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    list->selectOnly(1);
    QVERIFY(chooseFromRecordMenuByKeys(list, 't'));
    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    chooseFromRecordMenuByKeys(list, 'd');
    QVERIFY(!inModifyMode(window));
    QCOMPARE(control<QPushButton>(window, "6")->text(), "打印并保存(&S)");
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000041");
    QVERIFY(!control<QLineEdit>(window, "1027")->isReadOnly());
    chooseFromSaveMenu(window, 's');
    QCOMPARE(m_folder->rows("select id, NO, name from NewReceipt where id > 3"),
             (QList<QStringList>{{"4", "0000041", "payer 1"}}));
}

// A user with the 普通用户 right cannot type the number. Shift+F10 opens no record menu, and delete
// and void neither act nor raise a box. Double-click or Enter opens a row for viewing with the
// form's fields disabled. Alt+M stores nothing, and clicking button 5 enables the fields again and
// ends the view.
void ReceiptFormTest::ordinaryUserIsRestricted()
{
    addReceipts(2);
    CReceiptBookDlg *window = open(QStringLiteral("普通用户"));
    QVERIFY(control<QLineEdit>(window, "1027")->isReadOnly());
    // The title ends with the user's name and right.
    QVERIFY(window->windowTitle().endsWith("用户名：admin（普通用户）"));
    auto *list = control<CSortListCtrl>(window, "1000");

    bool menuShown = false;
    // Runs once the key press has been handled. If a popup is open then, it is noted and closed so
    // the test cannot hang.
    QTimer::singleShot(0, [&menuShown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(!menuShown);

    selectRows(list, {0, 1});
    chooseFromRecordMenuByKeys(list, 'd');
    chooseFromRecordMenuByKeys(list, 'r');
    QCOMPARE(storedCount(), 2);
    QCOMPARE(m_folder->rows("select count(*) from NewReceipt where standby1 = '0'")[0][0], "0");
    QVERIFY(m_boxes->requests().isEmpty());

    const QRect firstRow = list->visualRect(list->model()->index(0, 1));
    doubleClick(list->viewport(), firstRow.center());
    QVERIFY(inModifyMode(window));
    for (const char *id : {"1037", "1008", "6", "1002", "1023", "1005", "1007", "1026", "1025"})
        QVERIFY2(!control<QWidget>(window, id)->isEnabled(), id);
    // The locked form saves nothing, whichever way the clerk tries.
    QTest::keyClick(window, Qt::Key_M, Qt::AltModifier);
    QCOMPARE(storedCount(), 2);
    QTest::mouseClick(control<QPushButton>(window, "5"), Qt::LeftButton);
    for (const char *id : {"1037", "1008", "6", "1002", "1023", "1005", "1007", "1026", "1025"})
        QVERIFY2(control<QWidget>(window, id)->isEnabled(), id);
    QVERIFY(!inModifyMode(window));

    // Enter on a row opens it as the double-click does, locked; the hint says so.
    QCOMPARE(control<QLabel>(window, "1060")->text(), "[双击或按回车键查看记录]");
    list->setFocus();
    list->selectOnly(1);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(inModifyMode(window));
    QVERIFY(!control<QWidget>(window, "1023")->isEnabled());
}

// For the administrator, Shift+F10 on the ledger opens the menu titled 右键菜单. Each entry is read as
// its object name and text, with separators skipped.
void ReceiptFormTest::administratorGetsTheRecordMenu()
{
    addReceipts(1);
    CReceiptBookDlg *window = open();
    QStringList entries;
    QString title;
    // Runs after the menu has opened and closes it, so keyClick returns.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        title = menu->title();
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->objectName() + QLatin1Char(' ') + action->text();
        }
        menu->close();
    });
    auto *list = control<CSortListCtrl>(window, "1000");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(title, "右键菜单");
    // The record menu's own five entries, then the program's additions.
    QCOMPARE(entries, (QStringList{"32779 查看详细记录(&T)", "32781 以此新建记录(&N)",
                                   "32771 删除记录(&D)", "32783 作废/还原(&R)",
                                   "32784 打印选中记录(&P)", "exportPdf 导出PDF文件(&F)..."}));
}

void ReceiptFormTest::recordMenuByRightClickActsOnTheRow_data()
{
    // For each menu letter, the columns give the ledger's numbers and statuses afterwards, the
    // number in the form, and whether the form is in correction mode.
    QTest::addColumn<char>("letter");
    QTest::addColumn<QStringList>("numbers"); // the ledger's numbers afterwards
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("formNumber");
    QTest::addColumn<bool>("modifying");
    const QStringList all{"0000001", "0000002", "0000003"};
    const QStringList normal(3, "正常");
    QTest::newRow("删除记录") << 'd' << QStringList{"0000001", "0000003"}
                              << QStringList{"正常", "正常"} << "0000041" << false;
    QTest::newRow("作废/还原") << 'r' << all << QStringList{"正常", "作废", "正常"} << "0000041"
                               << false;
    QTest::newRow("查看详细记录") << 't' << all << normal << "0000002" << true;
    QTest::newRow("以此新建记录") << 'n' << all << normal << "0000041" << false;
}

void ReceiptFormTest::recordMenuByRightClickActsOnTheRow()
{
    QFETCH(char, letter);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, statuses);
    QFETCH(QString, formNumber);
    QFETCH(bool, modifying);
    addReceipts(3);
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    // Only delete asks a question. Its answer is queued before the menu is used.
    if (letter == 'd')
        m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    // chooseFromRecordMenu acts on row 1, which holds receipt 0000002 with payer "payer 1".
    QVERIFY(chooseFromRecordMenu(list, 1, letter));
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Number), numbers);
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Status), statuses);
    QList<QStringList> stored;
    for (int i = 0; i < numbers.size(); ++i)
        stored << QStringList{numbers[i], statuses[i] == "作废" ? "0" : ""};
    QCOMPARE(m_folder->rows("select NO, standby1 from NewReceipt order by id"), stored);
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), formNumber);
    QCOMPARE(inModifyMode(window), modifying);
    // Viewing and new-from-record both load the row's payer into the form.
    QCOMPARE(editOf(window, "1037")->text(), letter == 't' || letter == 'n' ? "payer 1" : "");
}

void ReceiptFormTest::enterOnTheRealDeleteQuestionKeepsTheReceipt()
{
    addReceipts(2);
    CReceiptBookDlg *window = open();
    // enterOnTheRealBox presses Enter on a box that is actually shown, not answered by the
    // recorder, and returns its question. Enter on it must not delete, so both receipts remain.
    const QString asked = enterOnTheRealBox(
        [window] { chooseFromRecordMenu(control<CSortListCtrl>(window, "1000"), 0, 'd'); });
    QCOMPARE(asked, "确定要删除此项交易记录吗?");
    QCOMPARE(storedCount(), 2);
}

// With 王芳 in the payer list, typing 王 completes to 王芳. The first Escape only removes the
// completion. The second asks before closing, with No as the default: No keeps the dialog open,
// and Yes closes it.
void ReceiptFormTest::escapeAsksBeforeTypedValuesAreLost()
{
    m_folder->exec("insert into RECEIVE_ITEMS values ('王芳')");
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QSignalSpy finished(window, &QDialog::finished);
    QLineEdit *payer = editOf(window, "1037");
    QTest::mouseClick(payer, Qt::LeftButton);
    typeInto(QApplication::focusWidget(), "王");
    QCOMPARE(payer->text(), "王芳");
    // The first Escape only takes the suggestion away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(payer->text(), "王");
    QVERIFY(m_boxes->requests().isEmpty());
    m_boxes->answerNext(QMessageBox::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(m_boxes->texts(), QStringList{"收据尚未保存，确定退出吗？"});
    QCOMPARE(m_boxes->requests()[0].defaultButton, QMessageBox::No);
    // No answered: finished was not emitted and the typed payer is still there.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(payer->text(), "王");
    m_boxes->answerNext(QMessageBox::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
}

// A form holding only its defaults closes on a single Escape, without any question.
void ReceiptFormTest::escapeClosesAnUntouchedForm()
{
    addReceipts(1);
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QSignalSpy finished(window, &QDialog::finished);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_boxes->requests().isEmpty());
}

// Tab and Shift+Tab must move focus out of the ledger rather than around inside it.
void ReceiptFormTest::tabLeavesTheLedger_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
}

void ReceiptFormTest::tabLeavesTheLedger()
{
    QFETCH(int, key);
    addReceipts(3);
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *list = control<CSortListCtrl>(window, "1000");
    list->setFocus();
    list->selectOnly(1);
    QVERIFY(list->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(!list->hasFocus());
}

// Alt+Down and F4 open the date box's calendar without changing the date.
void ReceiptFormTest::keysOpenTheDateBoxCalendar_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
}

void ReceiptFormTest::keysOpenTheDateBoxCalendar()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *date = control<QDateEdit>(window, "1008");
    date->setFocus();
    const QDate before = date->date();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(date->date(), before);
    QTRY_VERIFY(date->calendarWidget()->isVisible());
    // Escape closes the calendar popup, so it does not outlive the test.
    QTest::keyClick(date->calendarWidget(), Qt::Key_Escape);
}

// With the ledger focused and row 2 current, Shift+F10 opens the record menu, whose object name is
// 146. Enter then opens that row for correction, number 0000003.
void ReceiptFormTest::shiftF10OpensTheRecordMenuAndEnterOpensTheRow()
{
    addReceipts(3);
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *list = control<CSortListCtrl>(window, "1000");
    list->setFocus();
    list->selectOnly(2);
    list->setCurrentIndex(list->model()->index(2, 1));
    QString menuName;
    // Reads and closes the popup after it opens, so keyClick can return.
    QTimer::singleShot(0, [&menuName] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuName = menu->objectName();
            menu->close();
        }
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(menuName, "146");
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(inModifyMode(window));
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000003");
}

// New-from-record copies row 1 into the form as a new receipt. The form is not in correction mode
// and takes the next number 0000041, with the row's payer and date. Saving adds receipt 3 with the
// copied amount of 20.00.
void ReceiptFormTest::newFromRecordCopiesTheRowAsANewReceipt()
{
    addReceipts(2);
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    list->selectOnly(1);
    chooseFromRecordMenuByKeys(list, 'n');
    QVERIFY(!inModifyMode(window));
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000041");
    QCOMPARE(editOf(window, "1037")->text(), "payer 1");
    QCOMPARE(control<QDateEdit>(window, "1008")->date(), QDate(2016, 5, 20));
    chooseFromSaveMenu(window, 's');
    QCOMPARE(
        m_folder->rows("select NO, name, printf('%.2f', money) from NewReceipt where id = 3")[0],
        (QStringList{"0000041", "payer 1", "20.00"}));
}

// Enter on the payer moves to field 1002. Enter in the remark moves on without adding a line, and
// the dialog stays open. Escape then closes the untouched form.
void ReceiptFormTest::enterMovesToTheNextField()
{
    CReceiptBookDlg *window = open();
    QLineEdit *payer = editOf(window, "1037");
    payer->setFocus();
    QTest::keyClick(payer, Qt::Key_Return);
    QVERIFY(control<QComboBox>(window, "1002")->hasFocus());
    auto *remark = control<QPlainTextEdit>(window, "1007");
    remark->setFocus();
    QTest::keyClick(remark, Qt::Key_Enter);
    QCOMPARE(remark->toPlainText(), "备注");
    QVERIFY(!remark->hasFocus());
    QVERIFY(window->isVisible());
    QTest::keyClick(control<QLineEdit>(window, "1023"), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

// Ctrl+S saves as 保存 does, Ctrl+N begins a new receipt on the payer, F6 and Ctrl+L move
// between the form and the ledger.
void ReceiptFormTest::keysClerksKnowSaveAndMove()
{
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *payer = control<QComboBox>(window, "1037");
    auto *amount = control<QLineEdit>(window, "1023");
    payer->setFocus();
    typeInto(payer->lineEdit(), QStringLiteral("张三"));
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, "12.5");
    // Ctrl+S in the amount field saves at once, with no menu.
    QTest::keyClick(amount, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(storedCount(), 1);
    QCOMPARE(m_folder->rows("select name, money from NewReceipt")[0],
             (QStringList{"张三", "12.5"}));
    auto *list = window->findChild<CSortListCtrl *>();
    // F6 moves the focus to the payer, or to its line edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QVERIFY(payer->isAncestorOf(QApplication::focusWidget()) || payer->hasFocus());
    // Ctrl+L moves the focus to the ledger itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), list);
    amount->setFocus();
    QTest::keyClicks(amount, "9");
    // Ctrl+N drops the typed 9 and goes back to the payer without saving.
    QTest::keyClick(amount, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(amount->text(), "");
    QVERIFY(payer->isAncestorOf(QApplication::focusWidget()) || payer->hasFocus());
    QCOMPARE(storedCount(), 1);
}

void ReceiptFormTest::newStartsOnThePayerAndTheRemarkIsSelectedWhenEntered()
{
    CReceiptBookDlg *window = open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // At start the focus is on the date switch, with its focus mark shown.
    auto *dateSwitch = control<QCheckBox>(window, "1057");
    QVERIFY(dateSwitch->hasFocus());
    QTRY_VERIFY([dateSwitch] {
        QStyleOptionButton option;
        option.initFrom(dateSwitch);
        return (option.state & QStyle::State_HasFocus) &&
               (option.state & QStyle::State_KeyboardFocusChange);
    }());
    control<QLineEdit>(window, "1023")->setFocus();
    // Alt+N starts a new receipt with the focus on the payer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY(control<QComboBox>(window, "1037")->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == control<QComboBox>(window, "1037"));
    // Enter from the field before the remark: the last remark is selected, to be typed over.
    auto *remark = control<QPlainTextEdit>(window, "1007");
    // Walks back through the focus chain, past widgets that Tab skips or that are disabled, to the
    // field before the remark.
    QWidget *before = remark->previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isEnabled())
        before = before->previousInFocusChain();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Return);
    QVERIFY(remark->hasFocus());
    QCOMPARE(remark->textCursor().selectedText(), "备注");
}

// Wheel events sent to the window step the amount by 1 and the date by one day per 120-unit notch
// while the amount has focus. Three notches up give 3.00 and three days on. From 1.50, one notch
// down gives 0.50, and a second leaves 0.50 since it would go below zero, while the date still
// moves back each time to +1.
void ReceiptFormTest::wheelStepsTheAmountAndTheDate()
{
    CReceiptBookDlg *window = open();
    auto *amount = control<QLineEdit>(window, "1023");
    auto *date = control<QDateEdit>(window, "1008");
    amount->setFocus();
    const QDate before = date->date();
    // The event is sent to the window itself at its top-left corner, not to the focused field.
    const auto wheel = [window](int distance) {
        const QPoint inside(5, 5);
        QWheelEvent event(inside, window->mapToGlobal(inside), {}, {0, distance}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &event);
    };
    for (int i = 0; i < 3; ++i)
        wheel(120);
    QCOMPARE(amount->text(), "3.00");
    QCOMPARE(control<QLineEdit>(window, "1010")->text(), "叁元整");
    QCOMPARE(date->date(), before.addDays(3));
    amount->setText("1.50");
    wheel(-120);
    QCOMPARE(amount->text(), "0.50");
    wheel(-120);
    QCOMPARE(amount->text(), "0.50");
    QCOMPARE(date->date(), before.addDays(1));

    // With the focus on the number field, the wheel leaves the amount alone. The two notches from
    // here move the date one day in all, ending two days on, though switch 1057 disables the date
    // box.
    control<QLineEdit>(window, "1027")->setFocus();
    wheel(120);
    QCOMPARE(amount->text(), "0.50");
    control<QCheckBox>(window, "1057")->click();
    QVERIFY(!date->isEnabled());
    wheel(120);
    QCOMPARE(date->date(), before.addDays(2));
}

// The capitals are empty for an empty amount and show a notice for text that is not a number.
// Typing into the capitals field itself changes nothing: 10 still reads 壹拾元整. Thirty Tabs from the
// amount never stop on it.
void ReceiptFormTest::capitalsFollowTheTypedAmount()
{
    CReceiptBookDlg *window = open();
    auto *amount = control<QLineEdit>(window, "1023");
    auto *capitals = control<QLineEdit>(window, "1010");
    amount->selectAll();
    QTest::keyClicks(amount, "1234.5");
    QCOMPARE(capitals->text(), "壹仟贰佰叁拾肆元伍角");
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    QCOMPARE(capitals->text(), "");
    QTest::keyClicks(amount, "abc");
    QCOMPARE(capitals->text(), "（金额不是一个数字）");

    // Worked out, never typed: what is typed there changes nothing, and Tab passes it by.
    amount->selectAll();
    QTest::keyClicks(amount, "10");
    typeInto(capitals, QStringLiteral("壹万元整"));
    QCOMPARE(capitals->text(), "壹拾元整");
    amount->setFocus();
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != capitals);
    }
}

void ReceiptFormTest::typingInsideTheAmount_data()
{
    // The caret position is counted in characters. Keys go in at the caret, so 1000 with the caret
    // after the 1 and 25 typed becomes 125000. Backspace at 3 in 12345 gives 1245, and a point at
    // 2 in 1234 gives 12.34.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys"); // '\b' is Backspace
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("capitals");
    QTest::newRow("digits after the first") << "1000" << 1 << "25"
                                            << "125000"
                                            << "壹拾贰万伍仟元整";
    QTest::newRow("digits in front") << "500" << 0 << "12"
                                     << "12500"
                                     << "壹万贰仟伍佰元整";
    QTest::newRow("backspace in the middle") << "12345" << 3 << "\b"
                                             << "1245"
                                             << "壹仟贰佰肆拾伍元整";
    QTest::newRow("point in the middle") << "1234" << 2 << "."
                                         << "12.34"
                                         << "壹拾贰元叁角肆分";
}

void ReceiptFormTest::typingInsideTheAmount()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    QFETCH(QString, capitals);
    CReceiptBookDlg *window = open();
    auto *amount = control<QLineEdit>(window, "1023");
    amount->setFocus();
    // Selecting all first makes the typed text replace the field's 0.00.
    amount->selectAll();
    QTest::keyClicks(amount, before);
    amount->setCursorPosition(caret);
    for (QChar key : keys) {
        if (key == QLatin1Char('\b'))
            QTest::keyClick(amount, Qt::Key_Backspace);
        else
            QTest::keyClicks(amount, QString(key));
    }
    QCOMPARE(amount->text(), after);
    QCOMPARE(control<QLineEdit>(window, "1010")->text(), capitals);
}

// In the number field and each combo's line edit, text typed after Home goes in at the caret and
// the caret stays just after it. The field is not rewritten with the caret moved to the end. The
// remark behaves the same, and Tab leaves it.
void ReceiptFormTest::typingInsideAnyFieldKeepsTheCaret()
{
    CReceiptBookDlg *window = open();
    QList<QLineEdit *> edits = {control<QLineEdit>(window, "1027")};
    for (const char *id : {"1037", "1002", "1005", "1026", "1025"})
        edits << editOf(window, id);
    for (QLineEdit *edit : edits) {
        edit->setFocus();
        edit->clear();
        typeInto(edit, QStringLiteral("收据"));
        QTest::keyClick(edit, Qt::Key_Home);
        typeInto(edit, QStringLiteral("新"));
        QCOMPARE(edit->text(), "新收据");
        QCOMPARE(edit->cursorPosition(), 1);
    }
    auto *remark = control<QPlainTextEdit>(window, "1007");
    remark->setFocus();
    remark->clear();
    typeInto(remark, QStringLiteral("备注"));
    QTest::keyClick(remark, Qt::Key_Home);
    typeInto(remark, QStringLiteral("新"));
    QCOMPARE(remark->toPlainText(), "新备注");
    QCOMPARE(remark->textCursor().position(), 1);

    // Tab leaves the remark instead of typing a tab into it.
    QTest::keyClick(remark, Qt::Key_Tab);
    QVERIFY(!remark->hasFocus());
    QCOMPARE(remark->toPlainText(), "新备注");
}

void ReceiptFormTest::awkwardTextsAreKeptByteIdentical()
{
    // Quotes, a doubled percent sign, a backslash, text shaped like SQL, and 300 more characters.
    const QString awkward =
        QStringLiteral("O'Brien \"报销\" 100%% \\ '); drop table NewReceipt; --") +
        QString(300, QChar(u'长'));
    CReceiptBookDlg *window = open();
    for (const char *id : {"1037", "1002", "1005", "1026", "1025"})
        editOf(window, id)->setText(awkward);
    control<QPlainTextEdit>(window, "1007")->setPlainText(awkward);
    control<QLineEdit>(window, "1027")->setText(awkward);
    control<QLineEdit>(window, "1023")->setText("12");
    chooseFromSaveMenu(window, 's');
    const QStringList stored = m_folder->rows("select NO, name, Nitems, payMoudle, company,"
                                              " Naccountant, remark from NewReceipt")[0];
    // Every text column comes back byte for byte as set, including the number field.
    for (const QString &text : stored)
        QCOMPARE(text.toUtf8(), awkward.toUtf8());
    auto *list = control<CSortListCtrl>(window, "1000");
    for (int c : {int(Ledger::Number), int(Ledger::Payer), int(Ledger::Remark)})
        QCOMPARE(list->listModel()->text(0, c), awkward);
    // The company and remark are remembered as the next defaults, unchanged as well.
    QCOMPARE(m_folder->rows("select companySet, remarkSet from USER_SET")[0],
             (QStringList{awkward, awkward}));
}

// Once the store file is gone, save, delete and void each report that the store cannot be opened;
// delete asks its question first. The ledger, the form and the number stay as they were, and no
// new store file appears.
void ReceiptFormTest::lostStoreChangesNothing()
{
    addReceipts(2);
    CReceiptBookDlg *window = open();
    QVERIFY(QFile::remove(m_folder->storePath()));
    editOf(window, "1037")->setText("张三");
    control<QLineEdit>(window, "1023")->setText("9");
    chooseFromSaveMenu(window, 's');
    auto *list = control<CSortListCtrl>(window, "1000");
    list->selectOnly(0);
    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    chooseFromRecordMenuByKeys(list, 'd');
    chooseFromRecordMenuByKeys(list, 'r');
    QCOMPARE(m_boxes->texts(),
             (QStringList{CannotOpen, "确定要删除此项交易记录吗?", CannotOpen, CannotOpen}));
    QCOMPARE(list->listModel()->rowCount(), 2);
    QCOMPARE(list->listModel()->text(0, Ledger::Status), "正常");
    QCOMPARE(editOf(window, "1037")->text(), "张三");
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000041");
    QVERIFY(!QFile::exists(m_folder->storePath()));
}

// A trigger makes every USER_SET update fail. The save is then refused, its details carry the
// abort text, and no receipt is left behind, so the receipt and the next number are kept or lost
// together. After the trigger is dropped, the same form saves with 0000041.
void ReceiptFormTest::receiptAndNextNumberAreStoredTogether()
{
    CReceiptBookDlg *window = open();
    // The next number cannot be written (a full disk, say): the receipt must not be kept either,
    // or the next start would hand out its number again.
    m_folder->exec("create trigger refuse before update on USER_SET"
                   " begin select raise(abort, 'disk full'); end");
    editOf(window, "1037")->setText("张三");
    control<QLineEdit>(window, "1023")->setText("9");
    chooseFromSaveMenu(window, 's');
    QCOMPARE(m_boxes->texts(), QStringList{Notices::StoreRefused});
    QCOMPARE(m_boxes->requests()[0].details, "disk full");
    QCOMPARE(storedCount(), 0);
    QCOMPARE(m_folder->rows("select NOSet from USER_SET")[0][0], "0000041");
    QCOMPARE(editOf(window, "1037")->text(), "张三");
    QCOMPARE(control<QLineEdit>(window, "1027")->text(), "0000041");

    m_folder->exec("drop trigger refuse");
    chooseFromSaveMenu(window, 's');
    QCOMPARE(m_folder->rows("select NO, name from NewReceipt"),
             (QList<QStringList>{{"0000041", "张三"}}));
    QCOMPARE(m_folder->rows("select NOSet from USER_SET")[0][0], "0000042");
}

// A 7-digit id, an 11-digit number, a date and the amount -99999999.99 must each fit in their
// column, with margins. All columns together must fit in the viewport, without a horizontal scroll
// bar.
void ReceiptFormTest::ledgerShowsIdsDatesAndAmountsWhole()
{
    m_folder->exec("insert into NewReceipt (id, NO, Ndate, name, money, standby1)"
                   " values (1234567, '20160520001', '2026-12-13 08:00:00', '张三',"
                   " -99999999.99, '')");
    CReceiptBookDlg *window = open();
    auto *list = control<CSortListCtrl>(window, "1000");
    QCOMPARE(list->listModel()->rowCount(), 1);
    // The text of a cell and the margins the style keeps on either side of it.
    const int margins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int column :
         {int(Ledger::Id), int(Ledger::Number), int(Ledger::Date), int(Ledger::Amount)}) {
        const QString text = list->listModel()->text(0, column);
        QVERIFY2(list->fontMetrics().horizontalAdvance(text) + margins <= list->columnWidth(column),
                 qPrintable(text));
    }
    // Every column shows at the window's size: the list needs no sideways scrolling.
    int total = 0;
    for (int column = 0; column < Ledger::ColumnCount; ++column)
        total += list->columnWidth(column);
    QVERIFY2(total <= list->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(total).arg(list->viewport()->width())));
    QVERIFY(!list->horizontalScrollBar()->isVisible());
}

void ReceiptFormTest::mainWindowFitsTheScreen()
{
    CReceiptBookDlg *window = open();
    const QSize room = window->screen()->availableGeometry().size();
    // 40 pixels of height are left spare, in addition to the screen's available height.
    QVERIFY2(window->width() <= room.width() && window->height() + 40 <= room.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(room.width())
                            .arg(room.height())));
    // A screen of 1366 x 768 less a panel, in a font as tall as the Chinese one.
    QFont tall(QStringLiteral("Noto Sans CJK SC"), 9);
    // 1366 x 768, less 16 pixels across and 80 down.
    const QSize laptop(1366 - 16, 768 - 40 - 40);
    // A 478 x 361 dialog-unit layout, fitted for the 9-point font, must fit within that size.
    const DialogUnits fitted(DialogUnits::fitting(tall, QSize(478, 361), laptop));
    QVERIFY(fitted.size(478, 361).height() <= laptop.height());
    QVERIFY(fitted.size(478, 361).width() <= laptop.width());
}

void ReceiptFormTest::displayRangeIsStored()
{
    // The row 9 in table2's fifth column starts the range at 所有记录. Picking 今天 stores 4 there.
    m_folder->exec("insert into table2 values ('1', '1', '0', '0', '9', '0', '0')");
    m_folder->exec("insert into NewReceipt (NO, Ndate, money, standby1) values"
                   " ('1', '2000-01-01 00:00:00', 1, ''), ('2', ?, 2, '')",
                   {QDate::currentDate().toString("yyyy-MM-dd 12:00:00")});
    CReceiptBookDlg *window = open();
    auto *range = control<QComboBox>(window, "1015");
    QCOMPARE(range->currentText(), "所有记录");
    auto *list = control<CSortListCtrl>(window, "1000");
    QCOMPARE(list->listModel()->rowCount(), 2);
    range->setCurrentIndex(Ledger::Today);
    // Setting the index does not emit activated, so the signal is emitted by hand as a user pick
    // would.
    emit range->activated(Ledger::Today);
    // Only the receipt dated today is left. The one from 2000 is filtered out, and the summary
    // counts just its 2.00.
    QCOMPARE(columnTexts(*list->listModel(), Ledger::Number), QStringList{"2"});
    QCOMPARE(m_folder->rows("select row5 from table2")[0][0], "4");
    QCOMPARE(control<QLabel>(window, "1062")->text(), " 统计:  汇总单据: 01张    汇总金额: 2.00元");
}

void ReceiptFormTest::itemCombosAreFilledFromTheirLists()
{
    m_folder->exec("insert into PAY_MODULE_ITEMS values ('转账'), ('现金'), ('支票')");
    m_folder->exec("insert into RECEIVE_ITEMS values ('张三'), ('阿强'), ('李四')");
    CReceiptBookDlg *window = open();
    const auto items = [window](const char *id) {
        auto *combo = control<QComboBox>(window, id);
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // Payment methods keep their inserted order. Payers come back in another order than inserted.
    // Item combo 1002 stays empty, since its list has no rows.
    QCOMPARE(items("1005"), (QStringList{"转账", "现金", "支票"}));
    QCOMPARE(items("1037"), (QStringList{"阿强", "李四", "张三"}));
    QCOMPARE(items("1002"), QStringList());
    // The method edit shows the USER_SET default 现金, while the payer edit starts empty.
    QCOMPARE(editOf(window, "1005")->text(), "现金");
    QCOMPARE(editOf(window, "1037")->text(), "");
}

QTEST_MAIN(ReceiptFormTest)
#include "tst_receiptform.moc"
