/*
 * Checks that printing from the receipt window, the ledger list, the printer dialog, the
 * calibration page and the preview sends the right jobs to the right print queue and stores the
 * right rows. Each test gets a fresh program folder from init and a recorder of message boxes. A
 * job to the "PDF" queue is found as a new file by comparing Pdf::queueFiles() before and after.
 * Its page is judged by its ink mismatch against the same texts printed to a file with
 * Pdf::printReceiptToFile. Jobs to the "Null" queue leave no file, so they are counted through
 * lpstat's completed-job numbers instead.
 */
#include "PdfSupport.h"
#include "TestSupport.h"
#include "core/desk/ReceiptDesk.h"
#include "core/receipts/Ledger.h"

#include "app/CReceiptBookApp.h"
#include "core/drawing/Printers.h"
#include "core/users/DirectLogin.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/print/CMainFrame.h"
#include "gui/print/CPrinterSelectDlg.h"
#include "gui/print/CTemplatePage.h"
#include "gui/reports/CSortListCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>

namespace
{

// Fewer inked pixels than this without a counterpart: the same receipt.
constexpr int MatchingInk = 100;

// The numbers of the queue's completed jobs. The print service keeps a limited history, so a
// count of them stops growing once it is full; the numbers keep growing.
QList<int> completedJobs(const QString &queue)
{
    // Runs lpstat synchronously and reads its whole output; each line starts with a job id such as
    // "Null-42", from which 42 is taken. If lpstat fails or the queue has no completed jobs, the
    // list is empty.
    QProcess lpstat;
    lpstat.start("lpstat", {"-W", "completed", "-o", queue});
    lpstat.waitForFinished();
    QList<int> numbers;
    for (const QByteArray &line : lpstat.readAllStandardOutput().split('\n')) {
        // The first space-separated field; an empty line yields an empty field, which the prefix
        // test below skips.
        const QByteArray job = line.split(' ').value(0);
        if (job.startsWith(queue.toUtf8() + '-'))
            numbers << job.mid(queue.size() + 1).toInt();
    }
    return numbers;
}

// Counts the completed jobs numbered above number, that is, those finished since number was read.
// E.g. numbers {40, 41, 42} and number 41 give 1. Comparing numbers rather than list sizes keeps
// working once the history is full.
int jobsAfter(const QString &queue, int number)
{
    const QList<int> numbers = completedJobs(queue);
    return int(
        std::count_if(numbers.begin(), numbers.end(), [number](int n) { return n > number; }));
}

// The payer goes in as one key event per character carrying only its text (Qt::Key_unknown), so
// characters with no key of their own, such as Chinese ones, still reach the edit.
void fillForm(QWidget *window, const QString &payer, const QString &amount)
{
    QLineEdit *payerEdit = window->findChild<QComboBox *>("1037")->lineEdit();
    payerEdit->setFocus();
    for (QChar ch : payer)
        QTest::sendKeyEvent(QTest::Click, payerEdit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    auto *amountEdit = window->findChild<QLineEdit *>("1023");
    // Selecting first makes the typed amount replace whatever the edit held rather than append to
    // it.
    amountEdit->selectAll();
    QTest::keyClicks(amountEdit, amount);
}

// The texts of the receipt the main window's form shows, as a clerk reads them off its fields.
PrintTexts shownTexts(QWidget *window)
{
    // Reads the current text of the combo box with the given object name.
    const auto combo = [window](const char *id) {
        return window->findChild<QComboBox *>(id)->currentText();
    };
    // The expected texts are built from what the window shows, not from what the test typed, so
    // formatting done by the form counts. E.g. after typing "1234.5" the page shows "￥:1234.50".
    ReceiptDesk::Form form;
    form.date = window->findChild<QDateEdit *>("1008")->date();
    form.number = window->findChild<QLineEdit *>("1027")->text();
    form.payer = combo("1037");
    form.items = combo("1002");
    form.payModule = combo("1005");
    form.amount = window->findChild<QLineEdit *>("1023")->text();
    form.company = combo("1026");
    form.payee = combo("1025");
    form.remark = window->findChild<QPlainTextEdit *>("1007")->toPlainText();
    return ReceiptDesk::printTexts(form);
}

// The texts a ledger row prints with.
PrintTexts rowTexts(const CSortListCtrl &list, int row)
{
    // One text per ledger column, 0 to ColumnCount - 1, as the list model shows the row.
    QStringList columns;
    for (int column = 0; column < Ledger::ColumnCount; ++column)
        columns << list.listModel()->text(row, column);
    return PrintTexts::fromLedgerRow(columns);
}

} // namespace

class PrintJobTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printFromTheFormSendsOnePageAndStoresNothing();
    void printAndSaveStoresPrintsAndStartsANewReceipt();
    void correctionPrintsWhatTheLedgerHolds();
    void selectedRowsPrintOneJobEachLastRowFirst();
    void vanishedPrinterFallsBackToTheDefault();
    void chosenPrinterGetsTheJob();
    void printerDialogStoresTheChoice();
    void calibrationPagePrintsOnTheChosenPrinter();
    void previewTakesTheRunningWindowsPlaceAndHandsItBack();

private:
    // Paths inside the current test's program folder, so expected files go away with it in
    // cleanup.
    QString file(const QString &name) const { return m_folder->filePath(name); }
    CReceiptBookDlg *openWindow();

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CReceiptBookDlg> m_window;
    // Lives for the whole run, unlike m_folder, which init replaces, so the other.pdf printed in
    // initTestCase stays available to every test.
    QTemporaryDir m_references;
    // A receipt for a different payer and amount; a printed page must differ from it by more than
    // MatchingInk, which shows the ink measure tells receipts apart.
    QString m_otherReceipt;
};

void PrintJobTest::initTestCase()
{
    installFaceSubstitutions();
    // Jobs with no printer chosen go to the default printer, so every file check depends on "PDF"
    // being installed and being the default.
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains("PDF"),
             "the PDF print queue is missing: run tests/start-cups.sh");
    QCOMPARE(Printers::defaultPrinterName(), "PDF");
    PrintTexts other;
    other.payer = QStringLiteral("另一个人");
    other.amount = QStringLiteral("1.00");
    // A local folder suffices: only its settings with paper set 0 are needed to lay out the
    // reference receipt.
    ProgramFolderFixture folder;
    folder.storeUserSet("paperSet = ?", {0});
    m_otherReceipt = m_references.filePath("other.pdf");
    Pdf::printReceiptToFile(m_otherReceipt, folder.settings(), other);
}

void PrintJobTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // Every test starts with this title and paper set 0, whose page size the size checks expect.
    m_folder->exec("update USER_SET set titleSet = '收款收据', paperSet = 0");
}

void PrintJobTest::cleanup()
{
    // The window is released first because it was built on the folder's session and settings; the
    // folder goes last.
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

CReceiptBookDlg *PrintJobTest::openWindow()
{
    // The window takes the session when it is constructed, so the user name must be set first.
    m_folder->session().userName = "admin";
    m_window = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_window->show();
    return m_window.get();
}

void PrintJobTest::printFromTheFormSendsOnePageAndStoresNothing()
{
    // Save-menu 'p' only prints: one page of the expected size that matches the shown receipt, no
    // stored row, the form still filled, and no message box.
    CReceiptBookDlg *window = openWindow();
    fillForm(window, "张三", "1234.5");
    // Taken after filling the form, so only the job started from the menu counts as new.
    const QStringList before = Pdf::queueFiles();
    chooseFromSaveMenu(window, 'p');
    const QStringList printed = Pdf::waitForQueueFiles(before, 1);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(Pdf::pageCount(printed[0]), 1);
    const QSizeF size = Pdf::shownPageSize(printed[0]);
    // 241 x 140 mm in points: 241 / 25.4 * 72 ≈ 683.1 and 140 / 25.4 * 72 ≈ 396.9, within 1 of
    // each.
    QVERIFY(qAbs(size.width() - 683) <= 1 && qAbs(size.height() - 397) <= 1);

    // The queue's PDF converter keeps only part of the text extractable, so the printed page is
    // compared with the same receipt printed to a file, whose words are read.
    const Pdf::Page expected =
        Pdf::printReceiptToFile(file("expected.pdf"), m_folder->settings(), shownTexts(window));
    // The words are read off the file print: the title, payer, amount with sign, amount in
    // capitals and 0000001, the first number of an empty ledger.
    for (const char *text : {"收款收据", "缴款单位或个人", "张三", "￥:1234.50",
                             "壹仟贰佰叁拾肆元伍角", "No：0000001"})
        QVERIFY2(expected.find(QString::fromUtf8(text)).box.isValid(), text);
    QVERIFY(Pdf::inkMismatch(printed[0], file("expected.pdf")) < MatchingInk);
    QVERIFY(Pdf::inkMismatch(printed[0], m_otherReceipt) > MatchingInk);
    // Nothing was stored.
    QCOMPARE(m_folder->rows("select count(*) from NewReceipt")[0][0], "0");
    QCOMPARE(window->findChild<QComboBox *>("1037")->currentText(), "张三");
    QVERIFY(m_boxes->requests().isEmpty());
}

void PrintJobTest::printAndSaveStoresPrintsAndStartsANewReceipt()
{
    CReceiptBookDlg *window = openWindow();
    fillForm(window, "李四", "88");
    const QStringList before = Pdf::queueFiles();
    // Printed before the menu choice because saving clears the form and advances the number; read
    // afterwards, shownTexts would give the new, empty receipt.
    Pdf::printReceiptToFile(file("expected.pdf"), m_folder->settings(), shownTexts(window));
    chooseFromSaveMenu(window, 'm');
    const QStringList printed = Pdf::waitForQueueFiles(before, 1);
    QCOMPARE(printed.size(), 1);
    QVERIFY(Pdf::inkMismatch(printed[0], file("expected.pdf")) < MatchingInk);
    QCOMPARE(m_folder->rows("select name, NO from NewReceipt"),
             (QList<QStringList>{{"李四", "0000001"}}));
    // Saving starts a new receipt: the payer is empty and the number advances from 0000001 to
    // 0000002.
    QCOMPARE(window->findChild<QComboBox *>("1037")->currentText(), "");
    QCOMPARE(window->findChild<QLineEdit *>("1027")->text(), "0000002");
}

void PrintJobTest::correctionPrintsWhatTheLedgerHolds()
{
    // Receipt 0000007 with amount 20 is the ledger's only row; Return on it opens it for
    // correction.
    m_folder->exec("insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money, standby1)"
                   " values ('0000007', '2016-05-20 08:00:00', '王五', '房租', '现金', 20, '')");
    CReceiptBookDlg *window = openWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *list = window->findChild<CSortListCtrl *>("1000");
    list->setFocus();
    list->selectOnly(0);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(inModifyMode(window));
    // The number takes no keys; the amount is typed as an input method commits it.
    auto *number = window->findChild<QLineEdit *>("1027");
    number->setFocus();
    // "99" is typed but, as the check below shows, never reaches the stored or printed number.
    QTest::keyClicks(number, "99");
    auto *amount = window->findChild<QLineEdit *>("1023");
    amount->setFocus();
    amount->selectAll();
    typeInto(amount, QStringLiteral("０．５"));
    // The capitals field follows the typed full-width 0.5 at once.
    QCOMPARE(window->findChild<QLineEdit *>("1010")->text(), "伍角");
    const QStringList before = Pdf::queueFiles();
    chooseFromSaveMenu(window, 'm');
    const QStringList printed = Pdf::waitForQueueFiles(before, 1);
    QCOMPARE(printed.size(), 1);
    // Only the amount changes to 0.50; the number and the date stay as stored.
    QCOMPARE(m_folder->rows("select NO, printf('%.2f', money), Ndate from NewReceipt"),
             (QList<QStringList>{{"0000007", "0.50", "2016-05-20 08:00:00"}}));
    const PrintTexts stored = rowTexts(*list, 0);
    QCOMPARE(stored.number, "0000007");
    QCOMPARE(stored.capitals, "伍角");
    const Pdf::Page expected =
        Pdf::printReceiptToFile(file("expected.pdf"), m_folder->settings(), stored);
    for (const char *text : {"No：0000007", "伍角", "￥:0.50"})
        QVERIFY2(expected.find(QString::fromUtf8(text)).box.isValid(), text);
    // What would print if the typed keys had reached the number and the capitals had an extra
    // leading character; the printed page must lie further from this than from the stored texts.
    PrintTexts typed = stored;
    typed.number = QStringLiteral("000000799");
    typed.capitals = QStringLiteral("元伍角");
    Pdf::printReceiptToFile(file("typed.pdf"), m_folder->settings(), typed);
    const int matching = Pdf::inkMismatch(printed[0], file("expected.pdf"));
    // The mismatch count is shown on failure.
    QVERIFY2(matching < MatchingInk, qPrintable(QString::number(matching)));
    QVERIFY(Pdf::inkMismatch(printed[0], file("typed.pdf")) > matching);
}

void PrintJobTest::selectedRowsPrintOneJobEachLastRowFirst()
{
    // Four receipts; row 1 carries standby1 "0", which the query tests treat as voided, and is
    // still printed when selected.
    for (int i = 0; i < 4; ++i)
        m_folder->exec("insert into NewReceipt (NO, Ndate, name, money, standby1)"
                       " values (?, '2016-05-20 08:00:00', ?, 10, ?)",
                       {QString::number(i), QStringLiteral("payer%1").arg(i), i == 1 ? "0" : ""});
    CReceiptBookDlg *window = openWindow();
    auto *list = window->findChild<CSortListCtrl *>("1000");
    // Rows 0, 1 and 3 are selected; row 2 is left out, so three jobs are expected.
    for (int row : {0, 1, 3})
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList before = Pdf::queueFiles();
    chooseFromRecordMenuByKeys(list, 'p');
    const QStringList printed = Pdf::waitForQueueFiles(before, 3);
    QCOMPARE(printed.size(), 3);
    // printed[job] is compared with row lastRowFirst[job], so the jobs must come in the order 3,
    // 1, 0, one page each.
    const QList<int> lastRowFirst = {3, 1, 0};
    for (int job = 0; job < 3; ++job) {
        QCOMPARE(Pdf::pageCount(printed[job]), 1);
        const QString expected = file(QStringLiteral("row%1.pdf").arg(lastRowFirst[job]));
        const Pdf::Page page = Pdf::printReceiptToFile(expected, m_folder->settings(),
                                                       rowTexts(*list, lastRowFirst[job]));
        // The stored date '2016-05-20 08:00:00' prints in year-month-day form.
        QVERIFY(page.contains("2016年05月20日"));
        QVERIFY2(Pdf::inkMismatch(printed[job], expected) < MatchingInk, qPrintable(expected));
    }
}

void PrintJobTest::vanishedPrinterFallsBackToTheDefault()
{
    // Stores a printer name that no queue has; the rows query reads it back from column row2.
    m_folder->exec("insert into table2 values ('1', 'Gone Printer', '0', '0', '0', '0', '0')");
    CReceiptBookDlg *window = openWindow();
    QCOMPARE(m_folder->settings().values().printerName, "Gone Printer");
    fillForm(window, "王五", "5");
    const QStringList before = Pdf::queueFiles();
    chooseFromSaveMenu(window, 'p');
    QCOMPARE(Pdf::waitForQueueFiles(before, 1).size(), 1);
    // The print falls back to the default: the loaded settings now name "PDF" while the stored row
    // still names the missing printer, and no message box appears.
    QCOMPARE(m_folder->settings().values().printerName, "PDF");
    QCOMPARE(m_folder->rows("select row2 from table2")[0][0], "Gone Printer");
    QVERIFY(m_boxes->requests().isEmpty());
}

void PrintJobTest::chosenPrinterGetsTheJob()
{
    // Chooses the "Null" queue, which takes jobs without writing a file.
    m_folder->exec("insert into table2 values ('1', 'Null', '0', '0', '0', '0', '0')");
    CReceiptBookDlg *window = openWindow();
    fillForm(window, "赵六", "6");
    const QList<int> completed = completedJobs("Null");
    // With no history yet, 0 makes every later job count as new.
    const int newest =
        completed.isEmpty() ? 0 : *std::max_element(completed.begin(), completed.end());
    const QStringList before = Pdf::queueFiles();
    chooseFromSaveMenu(window, 'p');
    // Waits up to 30 s for exactly one job finished after the newest seen before, then checks that
    // the PDF queue got no file.
    QTRY_COMPARE_WITH_TIMEOUT(jobsAfter("Null", newest), 1, 30000);
    QCOMPARE(Pdf::queueFiles(), before);
}

void PrintJobTest::printerDialogStoresTheChoice()
{
    m_folder->exec("insert into table2 values ('1', 'Null', '0', '0', '0', '0', '0')");
    // Reloaded so the dialog opens on the stored "Null".
    m_folder->settings().load();
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    QVERIFY(printers.contains("PDF") && printers.contains("Null"));
    {
        // The dialog lives only in this block and is gone before its results are read.
        CPrinterSelectDlg dialog(m_folder->settings());
        auto *combo = dialog.findChild<QComboBox *>("1002");
        // The box offers every installed printer.
        QCOMPARE(combo->count(), printers.size());
        QCOMPARE(combo->currentText(), "Null");
        combo->setCurrentText("PDF");
        dialog.save();
    }
    // Saving reports with a message box, stores the choice in table2 and updates the loaded
    // settings.
    QCOMPARE(m_boxes->texts().last(), "打印机保存成功！");
    QCOMPARE(m_folder->rows("select row2 from table2")[0][0], "PDF");
    QCOMPARE(m_folder->settings().values().printerName, "PDF");
}

void PrintJobTest::calibrationPagePrintsOnTheChosenPrinter()
{
    m_folder->storeUserSet("paperSet = ?", {0}); // 241 x 140 mm
    CTemplatePage page(m_folder->settings());
    const QStringList before = Pdf::queueFiles();
    // Printed on the default "PDF" queue with the receipt's page size, one page, with no message
    // box.
    page.findChild<QPushButton *>("printCalibration")->click();
    const QStringList printed = Pdf::waitForQueueFiles(before, 1);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(Pdf::pageCount(printed[0]), 1);
    const QSizeF size = Pdf::shownPageSize(printed[0]);
    QVERIFY(qAbs(size.width() - 683) <= 1 && qAbs(size.height() - 397) <= 1);
    QVERIFY(m_boxes->requests().isEmpty());
}

void PrintJobTest::previewTakesTheRunningWindowsPlaceAndHandsItBack()
{
    // The program as started: the main window runs modally from start-up.
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('张三', '管理员', '')");
    // Remembers the login so start-up skips it; the guard cancels it so it does not outlast this
    // test.
    QVERIFY(DirectLogin::remember(m_folder->storeEntry(), "张三", true));
    const auto forget = qScopeGuard([] { DirectLogin::cancel(); });
    // The steps run inside the modal loop of InitInstance, so they only record what they see; the
    // checks run after InitInstance returns.
    struct Seen {
        bool previewOpened = false;
        bool mainHiddenMeanwhile = false;
        int previewPages = 0;
        bool mainBackAfterRefusedPrint = false;
        bool mainBackAfterCloseBox = false;
        QString payerAfterPreview;
        bool finished = false;
    } seen;
    // QPointer turns null when a window is deleted, which isNull() below uses to see that the
    // preview was closed.
    QPointer<CReceiptBookDlg> window;
    QPointer<CMainFrame> frame;
    // Runs a step once control is back in the event loop, after the effects of the previous step's
    // click, so each step queues the next.
    const auto later = [](auto step) { QTimer::singleShot(0, step); };
    const auto closeEverything = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            top->close();
    };
    // Closes every top-level window after 60 s so a stuck step cannot keep InitInstance from
    // returning.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, closeEverything);
    watchdog.start(60000);

    later([&] {
        window = qobject_cast<CReceiptBookDlg *>(QApplication::activeModalWidget());
        // Without the modal main window, closing everything ends start-up and the checks after it
        // fail.
        if (!window)
            return closeEverything();
        fillForm(window, "预览人", "7");
        // Button 1065 opens the preview, which hides the main window while it shows.
        QTest::mouseClick(window->findChild<QPushButton *>("1065"), Qt::LeftButton);
        later([&] {
            frame = shownPreview();
            seen.previewOpened = frame;
            seen.mainHiddenMeanwhile = !window->isVisible();
            if (!frame) {
                // Without a preview there is nothing more to try; closing the main window ends
                // start-up.
                window->close();
                return;
            }
            // Lays out the pages so pageCount reports them.
            frame->preview()->updatePreview();
            seen.previewPages = frame->preview()->pageCount();
            // Printing from the preview is refused with a message box; the next step expects the
            // preview gone and the main window visible again.
            frame->findChild<QAction *>("print")->trigger();
            later([&] {
                seen.mainBackAfterRefusedPrint = frame.isNull() && window->isVisible();
                QTest::mouseClick(window->findChild<QPushButton *>("1065"), Qt::LeftButton);
                later([&] {
                    // A second preview is closed through its close box rather than through print.
                    if ((frame = shownPreview()))
                        frame->close();
                    later([&] {
                        seen.mainBackAfterCloseBox = frame.isNull() && window->isVisible();
                        seen.payerAfterPreview =
                            window->findChild<QComboBox *>("1037")->currentText();
                        // Save-menu 's' stores the receipt; closing the window then ends
                        // InitInstance.
                        chooseFromSaveMenu(window, 's');
                        seen.finished = true;
                        window->close();
                    });
                });
            });
        });
    });
    // Returns when the main window closes.
    CReceiptBookApp(m_folder->path()).InitInstance();

    QVERIFY(seen.previewOpened);
    QVERIFY(seen.mainHiddenMeanwhile);
    QCOMPARE(seen.previewPages, 1);
    // Exactly one message box was shown: the refusal to print from the preview.
    QCOMPARE(m_boxes->texts(), QStringList{"请使用主窗口上的“打印并保存”按钮进行打印！"});
    QCOMPARE(m_boxes->requests()[0].caption, "提示");
    QVERIFY(seen.mainBackAfterRefusedPrint);
    QVERIFY(seen.mainBackAfterCloseBox);
    QCOMPARE(seen.payerAfterPreview, "预览人");
    QVERIFY(seen.finished);
    // The saved row holds the payer and amount typed before both previews and the first number, so
    // the previews neither cleared the form nor used up a number.
    QCOMPARE(m_folder->rows("select name, money, NO from NewReceipt"),
             (QList<QStringList>{{"预览人", "7", "0000001"}}));
}

QTEST_MAIN(PrintJobTest)
#include "tst_printjob.moc"
