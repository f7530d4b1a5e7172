/*
 * Tests the receipt query: ReceiptQuery turns filter values into a bound condition that a Ledger
 * fills rows from, and the query window (CQueryDlg) opened from a main window replaces the rows of
 * that window's ledger list. init stores four receipts and three payer entries in a fresh program
 * folder. Data-driven cases give each filter as a function that adjusts a default query, together
 * with the ids expected. Window tests either run their steps inside the modal window through
 * NextModalWindow, or open it non-modally with openQueryWindow.
 */
#include "TestSupport.h"

#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"
#include "core/reports/ReceiptQuery.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/reports/CQueryDlg.h"
#include "gui/reports/CSortListCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace
{

using Adjust = std::function<void(ReceiptQuery &)>;

// Four receipts; the fourth has no receiving unit at all (NULL), which no query finds unless
// it asks for that unit.
void addReceipts(const ProgramFolderFixture &folder)
{
    // Ids 1 to 4 sit around 3 May: two on that day, one at its end, id 3 at the first second of
    // the 4th, id 4 at the last second of the 2nd. Id 2 has an apostrophe, standby1 "0" and a
    // remark; id 3 has an empty payer and a negative amount.
    const QString insert = QStringLiteral(
        "insert into NewReceipt (id, NO, Ndate, name, Nitems, payMoudle, money, company,"
        " Naccountant, remark, standby1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    folder.exec(insert, {1, "0001", "2016-05-03 08:00:00", "张三", "房租", "现金", 100, "甲公司",
                         "李四", "", ""});
    folder.exec(insert, {2, "0002", "2016-05-03 23:59:59", "O'Brien", "水费", "转账", 50, "乙公司",
                         "王五", "备注", "0"});
    folder.exec(insert, {3, "0003", "2016-05-04 00:00:00", "", "房租", "现金", -20, "甲公司",
                         "李四", "", ""});
    folder.exec(insert, {4, "0004", "2016-05-02 23:59:59", "张三丰", "电费", "现金", 2000,
                         QVariant(), "李四", "", ""});
}

// The id column of the rows, in the order they are shown.
QStringList shownIds(const SortableRows &rows)
{
    return columnTexts(rows, Ledger::Id);
}

void sendWheel(QWidget *target, int delta)
{
    // The wheel is delivered at the widget's centre with the given vertical delta, 120 for one
    // notch; sendEvent handles it before returning.
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

// Lets an Adjust function be a QTest data column.
Q_DECLARE_METATYPE(Adjust)

class QueryTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filtersSelectTheirReceipts_data();
    void filtersSelectTheirReceipts();
    void amountThatIsNoNumberIsRefused_data();
    void amountThatIsNoNumberIsRefused();
    void windowOpensOnItsInitialValues();
    void clerkPicksAPayerAndPressesEnter();
    void typedControlsAreDroppedFromTheQuery();
    void oneEnterRunsTheQueryWithTheTextShown_data();
    void oneEnterRunsTheQueryWithTheTextShown();
    void longEntriesLeaveTheWindowItsSize();
    void badAmountLeavesTheLedgerAsItWas();
    void amountEditsTakeDigitsAndMinusOnly();
    void wheelStepsTheFocusedAmountWithinItsLimits();

private:
    CReceiptBookDlg *openMainWindow();
    // The query window of a main window, shown and active.
    std::unique_ptr<CQueryDlg> openQueryWindow();

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CReceiptBookDlg> m_main;
};

void QueryTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    addReceipts(*m_folder);
    // Payer entries include one with a doubled quote, which stores O'Brien, and an empty one.
    m_folder->exec("insert into RECEIVE_ITEMS values ('张三'), ('O''Brien'), ('')");
}

void QueryTest::cleanup()
{
    m_main.reset();
    m_boxes.reset();
    m_folder.reset();
}

CReceiptBookDlg *QueryTest::openMainWindow()
{
    // The window takes the session when it is constructed, so user and right are set first.
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = QStringLiteral("管理员");
    m_main = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_main->show();
    return m_main.get();
}

std::unique_ptr<CQueryDlg> QueryTest::openQueryWindow()
{
    openMainWindow();
    // The query window works on the main window's Ledger and is parented to that window.
    auto query = std::make_unique<CQueryDlg>(*m_main->findChild<Ledger *>(), m_main.get());
    query->show();
    if (!QTest::qWaitForWindowActive(query.get()))
        qFatal("query window not active");
    return query;
}

void QueryTest::filtersSelectTheirReceipts_data()
{
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<QStringList>("ids");
    const auto row = [](const char *name, Adjust adjust, QStringList ids) {
        QTest::newRow(name) << adjust << ids;
    };
    // With no change, every receipt but id 4 is found.
    row("initial values: every field holds a value", [](ReceiptQuery &) {}, {"1", "2", "3"});
    // Payers match whole values, not parts.
    row("part of a payer finds nothing", [](ReceiptQuery &q) { q.payer = "张"; }, {});
    row("whole payer", [](ReceiptQuery &q) { q.payer = "张三"; }, {"1"});
    // An empty payer matches only id 3's empty field.
    row("empty value finds empty fields", [](ReceiptQuery &q) { q.payer = ""; }, {"3"});
    // The apostrophe must reach the condition as a bound value and find id 2.
    row("apostrophe", [](ReceiptQuery &q) { q.payer = "O'Brien"; }, {"2"});
    row("normal only", [](ReceiptQuery &q) { q.status = ReceiptQuery::NormalOnly; }, {"1", "3"});
    row("voided only", [](ReceiptQuery &q) { q.status = ReceiptQuery::VoidedOnly; }, {"2"});
    row("one day, from its first to its last second",
        [](ReceiptQuery &q) {
            q.dateFilter = true;
            // 3 May covers 00:00:00 to 23:59:59, so id 2 at 23:59:59 is in, while id 3 at 00:00:00
            // on the 4th and id 4 on the 2nd are out.
            q.firstDay = q.lastDay = QDate(2016, 5, 3);
        },
        {"1", "2"});
    row("date filter off ignores the days",
        [](ReceiptQuery &q) { q.firstDay = q.lastDay = QDate(2020, 1, 1); }, {"1", "2", "3"});
    row("amounts inclusive",
        [](ReceiptQuery &q) {
            q.lowestAmount = "50";
            // Both bounds are inclusive: 100 and 50 are in, -20 is below.
            q.highestAmount = "100";
        },
        {"1", "2"});
    // A negative bound works: -20 itself lets id 3 in.
    row("negative lowest", [](ReceiptQuery &q) { q.lowestAmount = "-20"; }, {"1", "2", "3"});
    row("empty bound is no bound", [](ReceiptQuery &q) { q.lowestAmount = ""; }, {"1", "2", "3"});
    row("unit and item together",
        [](ReceiptQuery &q) {
            q.company = "甲公司";
            q.items = "房租";
            q.payModule = "现金";
        },
        {"1", "3"});
    // Even the exact number of id 4 finds nothing, because its unit is NULL.
    row("a receipt without a unit", [](ReceiptQuery &q) { q.number = "0004"; }, {});
    row("receipt number", [](ReceiptQuery &q) { q.number = "0002"; }, {"2"});
    row("payee and remark",
        [](ReceiptQuery &q) {
            q.payee = "王五";
            q.remark = "备注";
        },
        {"2"});
}

void QueryTest::filtersSelectTheirReceipts()
{
    QFETCH(Adjust, adjust);
    QFETCH(QStringList, ids);
    ReceiptQuery query;
    adjust(query);
    // An empty result means the query was refused; every case here must yield a condition.
    const std::optional<BoundStatement> statement = query.condition();
    QVERIFY(statement);
    LedgerRows rows;
    Ledger ledger(&rows);
    // The condition fills the rows directly, without any window.
    QVERIFY(ledger.fillFrom(*statement));
    QCOMPARE(shownIds(rows), ids);
    QVERIFY(m_boxes->requests().isEmpty());
}

void QueryTest::amountThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<QString>("amount");
    QTest::newRow("trailing minus") << "12-";
    QTest::newRow("minus alone") << "-";
    QTest::newRow("two minus signs") << "--5";
}

// Each bad amount is refused both as the lowest and as the highest bound.
void QueryTest::amountThatIsNoNumberIsRefused()
{
    QFETCH(QString, amount);
    ReceiptQuery lowest;
    lowest.lowestAmount = amount;
    QVERIFY(!lowest.condition());
    ReceiptQuery highest;
    highest.highestAmount = amount;
    QVERIFY(!highest.condition());
}

void QueryTest::windowOpensOnItsInitialValues()
{
    CReceiptBookDlg *main = openMainWindow();
    QString focused;
    QStringList firstEntries;
    QStringList payers;
    QList<bool> pickersEnabled;
    QStringList amounts;
    QString status;
    QList<QDate> days;
    {
        // Runs on the next modal window and closes it with button "2", so the click on button 8
        // below returns; values are only recorded here and compared afterwards.
        NextModalWindow query([&](QWidget *window) {
            if (QTest::qWaitForWindowActive(window) && QApplication::focusWidget())
                focused = QApplication::focusWidget()->objectName();
            // Seven boxes, each with its first item and current text recorded.
            for (const char *id : {"1013", "1026", "1005", "1004", "1006", "1025", "1007"}) {
                auto *box = window->findChild<QComboBox *>(id);
                firstEntries << box->itemText(0) + "|" + box->currentText();
            }
            auto *payerBox = window->findChild<QComboBox *>("1026");
            for (int i = 0; i < payerBox->count(); ++i)
                payers << payerBox->itemText(i);
            auto *first = window->findChild<QDateEdit *>("1038");
            auto *last = window->findChild<QDateEdit *>("1009");
            auto *dateFilter = window->findChild<QCheckBox *>("1057");
            pickersEnabled << first->isEnabled() << last->isEnabled();
            // The date pickers start disabled; checking the date filter enables them.
            dateFilter->click();
            pickersEnabled << first->isEnabled() << last->isEnabled();
            days << first->date() << last->date();
            amounts << window->findChild<QLineEdit *>("1011")->text()
                    << window->findChild<QLineEdit *>("1012")->text();
            status = window->findChild<QComboBox *>("1027")->currentText();
            window->findChild<QPushButton *>("2")->click();
        });
        QTest::mouseClick(main->findChild<QPushButton *>("8"), Qt::LeftButton);
    }
    QCOMPARE(focused, "1013");
    QCOMPARE(firstEntries, QStringList(7, " 选择全部| 选择全部"));
    // The empty payer is an entry of its own after " 选择全部"; the list is sorted.
    QCOMPARE(payers, (QStringList{" 选择全部", "", "O'Brien", "张三"}));
    QCOMPARE(pickersEnabled, (QList<bool>{false, false, true, true}));
    const QDate today = QDate::currentDate();
    // The days default from the first of the current month to today.
    QCOMPARE(days, (QList<QDate>{QDate(today.year(), today.month(), 1), today}));
    QCOMPARE(amounts, (QStringList{"无限", "无限"}));
    QCOMPARE(status, "选择全部");
}

void QueryTest::clerkPicksAPayerAndPressesEnter()
{
    CReceiptBookDlg *main = openMainWindow();
    auto *ledger = main->findChild<CSortListCtrl *>("1000");
    QCOMPARE(ledger->listModel()->rowCount(), 4);
    QStringList shown;
    bool openAfterEnter = false;
    {
        NextModalWindow query([&](QWidget *window) {
            auto *payer = window->findChild<QComboBox *>("1026");
            payer->setFocus();
            payer->setCurrentIndex(payer->findText("张三"));
            // Return runs the query and leaves the window open.
            QTest::keyClick(payer, Qt::Key_Return);
            shown = shownIds(*ledger->listModel());
            openAfterEnter = window->isVisible();
            // A second query from the same window: the voided receipts only.
            payer->setCurrentIndex(0);
            // Status entry 2 chooses voided receipts; button 1 runs the query and button 2 closes
            // the window.
            window->findChild<QComboBox *>("1027")->setCurrentIndex(2);
            window->findChild<QPushButton *>("1")->click();
            window->findChild<QPushButton *>("2")->click();
        });
        QTest::mouseClick(main->findChild<QPushButton *>("8"), Qt::LeftButton);
    }
    QCOMPARE(shown, QStringList{"1"});
    QVERIFY(openAfterEnter);
    QCOMPARE(shownIds(*ledger->listModel()), QStringList{"2"});
    // The voided row is drawn in red.
    QCOMPARE(ledger->listModel()->rowTextColour(0), QColor(255, 0, 0));
    QCOMPARE(main->findChild<QLabel *>("1062")->text(), Ledger::summaryFor(1, 0));
    QVERIFY(m_boxes->requests().isEmpty());
}

void QueryTest::typedControlsAreDroppedFromTheQuery()
{
    // The stored remark of id 2 has a line feed while the typed one below has a carriage return,
    // and the payee text carries NUL and BEL characters; the query still finds only id 2, without
    // any message box.
    m_folder->exec("update NewReceipt set remark = ? where id = 2",
                   {QStringLiteral("第一行\n第二行")});
    const std::unique_ptr<CQueryDlg> query = openQueryWindow();
    auto *remark = query->findChild<QComboBox *>("1007");
    remark->setEditText(QStringLiteral("第一行\r第二行"));
    QCOMPARE(remark->currentText(), QStringLiteral("第一行\r第二行"));
    query->findChild<QComboBox *>("1025")->setEditText(QStringLiteral("王") + QChar(0) +
                                                       QStringLiteral("五") + QChar(7));
    remark->setFocus();
    QTest::keyClick(remark, Qt::Key_Return);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(shownIds(*m_main->findChild<CSortListCtrl *>("1000")->listModel()), QStringList{"2"});
}

void QueryTest::oneEnterRunsTheQueryWithTheTextShown_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("ids");
    // Typing a prefix completes it to an entry; typing nothing leaves the first entry selected.
    QTest::newRow("a completed number") << "1013"
                                        << "000"
                                        << "0001" << QStringList{"1"};
    QTest::newRow("a completed payer") << "1026"
                                       << "O"
                                       << "O'Brien" << QStringList{"2"};
    QTest::newRow("every value, selected") << "1026"
                                           << ""
                                           << " 选择全部" << QStringList{"1", "2", "3"};
}

void QueryTest::oneEnterRunsTheQueryWithTheTextShown()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, ids);
    const std::unique_ptr<CQueryDlg> query = openQueryWindow();
    const SortableRows *ledger = m_main->findChild<CSortListCtrl *>("1000")->listModel();
    QCOMPARE(ledger->rowCount(), 4);
    auto *combo = query->findChild<QComboBox *>(box);
    combo->setFocus(Qt::TabFocusReason); // its text selected, as Tab leaves it
    QWidget *typing = QApplication::focusWidget();
    // An editable combo box may hand focus to its line edit.
    QVERIFY(typing == combo || typing == combo->lineEdit());
    if (!typed.isEmpty())
        QTest::keyClicks(typing, typed);
    QCOMPARE(combo->currentText(), shown);
    // One Return runs the query with the completed text and leaves the window open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shownIds(*ledger), ids);
    QVERIFY(query->isVisible());
}

void QueryTest::longEntriesLeaveTheWindowItsSize()
{
    // The first window is destroyed at the end of this statement; the second opens after entries
    // of 100 and 56 characters are added and must have the same width.
    const int usual = openQueryWindow()->width();
    m_folder->exec("insert into RECEIVE_ITEMS values (?)", {QString(100, QChar(u'长'))});
    m_folder->exec("insert into NReceitems values (?)", {QString(56, QChar(u'长'))});
    const std::unique_ptr<CQueryDlg> query = openQueryWindow();
    QCOMPARE(query->width(), usual);
}

void QueryTest::badAmountLeavesTheLedgerAsItWas()
{
    std::unique_ptr<CQueryDlg> window = openQueryWindow();
    CQueryDlg &query = *window;
    auto *ledger = m_main->findChild<CSortListCtrl *>("1000");
    auto *lowest = query.findChild<QLineEdit *>("1011");
    lowest->setFocus();
    // The edit accepts "12-", but Return refuses it with one message box and the ledger keeps its
    // 4 rows.
    QTest::keyClicks(lowest, "12-");
    QCOMPARE(lowest->text(), "12-");
    QTest::keyClick(lowest, Qt::Key_Return);
    QCOMPARE(m_boxes->requests().size(), 1);
    QCOMPARE(m_boxes->requests()[0].caption, "注意");
    QCOMPARE(ledger->listModel()->rowCount(), 4);
}

void QueryTest::amountEditsTakeDigitsAndMinusOnly()
{
    std::unique_ptr<CQueryDlg> window = openQueryWindow();
    CQueryDlg &query = *window;
    auto *lowest = query.findChild<QLineEdit *>("1011");
    auto *highest = query.findChild<QLineEdit *>("1012");
    lowest->setFocus();
    QCOMPARE(lowest->text(), "");
    // Letters, the dot and the comma are dropped, and so is the full-width ３ below, so "1-2" then
    // "3" gives "1-23".
    QTest::keyClicks(lowest, "1.a-2,x");
    QTest::sendKeyEvent(QTest::Click, lowest, Qt::Key_unknown, QStringLiteral("３"),
                        Qt::NoModifier);
    QTest::keyClicks(lowest, "3");
    QCOMPARE(lowest->text(), "1-23");
    QTest::keyClick(lowest, Qt::Key_Backspace);
    QCOMPARE(lowest->text(), "1-2");
    // An emptied edit shows "无限" again once focus leaves it.
    lowest->clear();
    highest->setFocus();
    QCOMPARE(lowest->text(), "无限");
    QTest::keyClicks(highest, "500");
    lowest->setFocus();
    highest->setFocus();
    // Lets the focus-in handling run before the check.
    QApplication::processEvents();
    // Text other than "无限" stays when the edit is entered, the caret at its start.
    QCOMPARE(highest->text(), "500");
    QCOMPARE(highest->cursorPosition(), 0);
}

void QueryTest::wheelStepsTheFocusedAmountWithinItsLimits()
{
    std::unique_ptr<CQueryDlg> window = openQueryWindow();
    CQueryDlg &query = *window;
    auto *lowest = query.findChild<QLineEdit *>("1011");
    auto *highest = query.findChild<QLineEdit *>("1012");
    const struct {
        QLineEdit *edit;
        int delta;
        QString after;
    } steps[] = {
        {lowest, 120, "1"},   {lowest, 120, "2"},  {lowest, -120, "1"},
        {lowest, -120, "0"},  {lowest, -120, "0"}, {highest, 120, "1"},
        {highest, -120, "1"}, {highest, 120, "2"}, {highest, -120, "1"},
    };
    for (const auto &step : steps) {
        step.edit->setFocus();
        // The edit passes the wheel on to its window, where it is handled.
        sendWheel(&query, step.delta);
        QCOMPARE(step.edit->text(), step.after);
    }
}

QTEST_MAIN(QueryTest)
#include "tst_query.moc"
