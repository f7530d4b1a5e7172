/*
 * Tests the statistics dialog and its detail dialog against a fixture ledger. It covers grouping
 * by item or by customer, the all-records check box, months without receipts, and rounding of
 * shown subtotals. It also checks voided receipts, month boundaries, totals agreeing with the main
 * window's summary, a million amounts summed to the fen, layout at the smallest size and the row
 * context menu. init builds a fresh folder and five receipts around the current month. The tests
 * reach widgets by their numeric object names and read them through the helpers rowsOf, totalsOf
 * and groupsOf.
 */
#include "TestSupport.h"

#include "core/receipts/Ledger.h"
#include "core/reports/MonthlyStatistics.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/reports/CStatDetailDlg.h"
#include "gui/reports/CStatDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <memory>

namespace
{

// Computed from today, so the fixture receipts fall in the month the dialog opens on and in the
// month before it.
const QDate Today = QDate::currentDate();
const QDate ThisMonth(Today.year(), Today.month(), 1);
const QDate LastMonth = ThisMonth.addMonths(-1);

// Builds the stored Ndate text, for example "2016-05-20 08:00:00" with the default time.
QString at(const QDate &day, const char *time = "08:00:00")
{
    return day.toString("yyyy-MM-dd ") + QLatin1String(time);
}

// Copies every cell as its shown text, so comparisons see the formatting, such as "350.50".
QList<QStringList> rowsOf(const SortableRows &list)
{
    QList<QStringList> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < list.columnCount(); ++column)
            texts << list.text(row, column);
        rows << texts;
    }
    return rows;
}

QString totalsOf(QWidget *window)
{
    // The label named 1046 holds the totals line.
    return window->findChild<QLabel *>("1046")->text();
}

// The grouped list is the CSortListCtrl named 1047; its model is returned by reference.
SortableRows &groupsOf(QWidget *window)
{
    return *window->findChild<CSortListCtrl *>("1047")->listModel();
}

} // namespace

class StatisticsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTheCurrentMonthByItem();
    void byCustomerSwitchesTheHeading();
    void allRecordsDisablesTheMonthAndSumsEverything();
    void monthWithoutReceiptsIsEmpty();
    void totalIsTheSumOfTheShownSubtotals();
    void detailListsTheGroupForTheMonthChosenNow();
    void detailListsAGroupWithAnApostrophe();
    void rowMenuOnlyOverASelectedRow();
    void smallestWindowKeepsItsControlsApart();
    void aMillionAmountsAddUpToTheFen();
    void monthTotalWithAVoidedReceiptIsTheLedgersSummary();
    void aMonthEndsAtItsLastSecond_data();
    void aMonthEndsAtItsLastSecond();

private:
    void add(const QString &date, const QString &payer, const QString &item, double amount,
             const QString &status = "", const QString &payModule = "现金");

    // Owned through pointers so that init can create a fresh folder and box recorder for each test
    // and cleanup can destroy them.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // Counts inserted receipts; add turns the count into the receipt number, so the first is 0001
    // and the fifth 0005.
    int m_count = 0;
};

void StatisticsTest::init()
{
    // This month: 房租 100 + 250.50 = 350.50 and a voided 水费 35. Last month: 房租 1000 and the
    // apostrophe receipt of 7, at 23:59:59 by transfer.
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_count = 0;
    add(at(ThisMonth), "张三", "房租", 100);
    add(at(ThisMonth.addDays(1)), "李四", "房租", 250.5);
    add(at(ThisMonth.addDays(2)), "张三", "水费", 35, "0"); // voided: cancelled, counts nothing
    add(at(LastMonth), "张三", "房租", 1000);
    add(at(LastMonth.addDays(3), "23:59:59"), "O'Brien", "O'Neil 押金", 7, "", "转账");
}

void StatisticsTest::cleanup()
{
    m_boxes.reset();
    m_folder.reset();
}

// status goes into standby1, where "0" marks a voided receipt; payModule defaults to cash.
void StatisticsTest::add(const QString &date, const QString &payer, const QString &item,
                         double amount, const QString &status, const QString &payModule)
{
    ++m_count;
    m_folder->exec(
        "insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money, standby1)"
        " values (?, ?, ?, ?, ?, ?, ?)",
        {QString::asprintf("%04d", m_count), date, payer, item, payModule, amount, status});
}

void StatisticsTest::opensOnTheCurrentMonthByItem()
{
    // Button 14 of the main window opens the statistics modally; the NextModalWindow callback
    // reads it and closes it.
    CReceiptBookDlg main(m_folder->session(), m_folder->settings());
    main.show();
    QList<QStringList> rows;
    QString heading;
    QString totals;
    {
        NextModalWindow statistics([&](QWidget *window) {
            rows = rowsOf(groupsOf(window));
            heading = groupsOf(window).headerData(1, Qt::Horizontal, Qt::DisplayRole).toString();
            totals = totalsOf(window);
            window->close();
        });
        QTest::mouseClick(main.findChild<QPushButton *>("14"), Qt::LeftButton);
    }
    QCOMPARE(heading, "收款事由");
    // The voided 水费 still forms a group, but it adds 0.00; 房租 is 100 + 250.50.
    QCOMPARE(rows, (QList<QStringList>{{"1", "房租", "350.50", ""}, {"2", "水费", "0.00", ""}}));
    QCOMPARE(totals,
             QStringLiteral("%1年%2月金额总计：350.50").arg(Today.year()).arg(Today.month()));
}

void StatisticsTest::smallestWindowKeepsItsControlsApart()
{
    CStatDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Asking for 50×50 must clamp to the minimum size; QTRY waits until the resize has been
    // applied.
    window.resize(50, 50);
    QTRY_COMPARE(window.size(), window.minimumSize());
    QList<QWidget *> controls;
    // Only visible controls whose object names start with a digit, the dialog's numbered controls,
    // are checked.
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (control->isVisible() && !control->objectName().isEmpty() &&
            control->objectName().front().isDigit())
            controls << control;
    }
    // At least seven controls, so the overlap check cannot pass on an empty list.
    QVERIFY(controls.size() >= 7);
    for (QWidget *control : controls) {
        const QRect place(control->mapTo(&window, QPoint()), control->size());
        QVERIFY2(window.rect().contains(place), qPrintable(control->objectName()));
        for (QWidget *other : controls) {
            // Nested pairs are skipped because a child always lies inside its parent.
            if (other == control || other->isAncestorOf(control) || control->isAncestorOf(other))
                continue;
            const QRect otherPlace(other->mapTo(&window, QPoint()), other->size());
            QVERIFY2(!place.intersects(otherPlace),
                     qPrintable(control->objectName() + " " + other->objectName()));
        }
    }
}

void StatisticsTest::byCustomerSwitchesTheHeading()
{
    CStatDlg window;
    // Button 1053 groups by customer and 1052 by item. 张三 shows 100.00 because the voided 35 adds
    // nothing.
    window.findChild<QPushButton *>("1053")->click();
    QCOMPARE(groupsOf(&window).headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             "客户名称");
    QCOMPARE(rowsOf(groupsOf(&window)),
             (QList<QStringList>{{"1", "张三", "100.00", ""}, {"2", "李四", "250.50", ""}}));
    window.findChild<QPushButton *>("1052")->click();
    QCOMPARE(groupsOf(&window).headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             "收款事由");
}

void StatisticsTest::allRecordsDisablesTheMonthAndSumsEverything()
{
    CStatDlg window;
    auto *month = window.findChild<QDateEdit *>("1051");
    const QString before = totalsOf(&window);
    // Check box 1061 selects all records and disables the month edit 1051, but the totals only
    // change once a grouping button reruns the query.
    window.findChild<QCheckBox *>("1061")->click();
    QVERIFY(!month->isEnabled());
    QCOMPARE(totalsOf(&window), before); // not rerun by the check box
    window.findChild<QPushButton *>("1052")->click();
    // All records: 房租 100 + 250.50 + 1000 = 1350.50, O'Neil 7.00 and the voided 水费 0.00, for a
    // total of 1357.50.
    QCOMPARE(rowsOf(groupsOf(&window)), (QList<QStringList>{{"1", "O'Neil 押金", "7.00", ""},
                                                            {"2", "房租", "1350.50", ""},
                                                            {"3", "水费", "0.00", ""}}));
    QCOMPARE(totalsOf(&window), "全部记录金额总计：1357.50");
    window.findChild<QCheckBox *>("1061")->click();
    QVERIFY(month->isEnabled());
}

void StatisticsTest::monthWithoutReceiptsIsEmpty()
{
    CStatDlg window;
    auto *month = window.findChild<QDateEdit *>("1051");
    // February 2001 holds no fixture receipt; any day in that month selects it.
    month->setDate(QDate(2001, 2, 15));
    window.findChild<QPushButton *>("1053")->click();
    QCOMPARE(groupsOf(&window).rowCount(), 0);
    QCOMPARE(totalsOf(&window), "2001年2月金额总计：0.00");
}

void StatisticsTest::totalIsTheSumOfTheShownSubtotals()
{
    // Three subtotals of 0.125 each show as 0.13: the total adds what is shown, 0.39, not the
    // 0.375 stored.
    for (const char *payer : {"甲", "乙", "丙"})
        add(at(QDate(2002, 3, 1)), payer, "零头", 0.125);
    CStatDlg window;
    // The 31st still selects March; the three subtotals of 0.125 are three customers, so there are
    // three rows.
    window.findChild<QDateEdit *>("1051")->setDate(QDate(2002, 3, 31));
    window.findChild<QPushButton *>("1053")->click();
    double shown = 0;
    for (const QStringList &row : rowsOf(groupsOf(&window)))
        shown += row[2].toDouble();
    QCOMPARE(groupsOf(&window).rowCount(), 3);
    // QCOMPARE on doubles allows for the rounding error in 0.13 + 0.13 + 0.13.
    QCOMPARE(shown, 0.39);
    QCOMPARE(totalsOf(&window), "2002年3月金额总计：0.39");
}

void StatisticsTest::detailListsTheGroupForTheMonthChosenNow()
{
    CStatDlg window;
    window.show();
    // This month by item: 房租 is the first row.
    auto *list = window.findChild<CSortListCtrl *>("1047");
    // Row 0 of this month's item list is 房租; the month is then changed, and the detail must use
    // last month, giving only receipt 0004 of 1000.00.
    list->selectOnly(0);
    window.findChild<QDateEdit *>("1051")->setDate(LastMonth);
    QList<QStringList> rows;
    QString title;
    {
        // The detail opens modally over the statistics window, and the callback reads it there.
        NextModalWindow detail(
            [&](QWidget *shown) {
                title = shown->windowTitle();
                rows = rowsOf(*shown->findChild<CSortListCtrl *>("1047")->listModel());
                shown->close();
            },
            &window);
        window.showDetail();
    }
    QCOMPARE(title, "统计明细");
    QCOMPARE(rows, (QList<QStringList>{{"1", "0004", LastMonth.toString("yyyy-MM-dd"), "张三",
                                        "房租", "1000.00", "现金", "正常"}}));
}

void StatisticsTest::detailListsAGroupWithAnApostrophe()
{
    const MonthlyStatistics byCustomer(MonthlyStatistics::Grouping::ByCustomer, LastMonth);
    // An apostrophe in the group name must still find O'Brien's receipt 0005.
    CStatDetailDlg detail(byCustomer.detailStatement("O'Brien"));
    QCOMPARE(rowsOf(*detail.list()->listModel()),
             (QList<QStringList>{{"1", "0005", LastMonth.addDays(3).toString("yyyy-MM-dd"),
                                  "O'Brien", "O'Neil 押金", "7.00", "转账", "正常"}}));
    // The day is shown whole, in a screen's larger font too.
    const QFont usual = QApplication::font();
    // The larger font is set before the detail dialog is built and then restored, so the columns
    // are sized for it.
    QFont larger = usual;
    larger.setPixelSize(16);
    QApplication::setFont(larger);
    const QString longPayer = QStringLiteral("北京华信科技有限公司第三分公司");
    add(at(LastMonth.addDays(4), "10:00:00"), longPayer, "物业管理费及公共维修基金", 12345678.90);
    CStatDetailDlg large(byCustomer.detailStatement(longPayer));
    QApplication::setFont(usual);
    const CSortListCtrl *list = large.list();
    // Each cell needs the text's width plus the focus-frame margin and one pixel on either side.
    const int margins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // The day, the payer, the item and the amount are shown whole.
    for (int column : {2, 3, 4, 5})
        QVERIFY2(list->fontMetrics().horizontalAdvance(list->listModel()->text(0, column)) +
                         margins <=
                     list->columnWidth(column),
                 qPrintable(list->listModel()->text(0, column)));
    // nullopt selects all months; the voided 水费 receipt is listed with status 作废 in column 7.
    const MonthlyStatistics everything(MonthlyStatistics::Grouping::ByItem, std::nullopt);
    CStatDetailDlg voided(everything.detailStatement("水费"));
    QCOMPARE(voided.list()->listModel()->rowCount(), 1);
    QCOMPARE(voided.list()->listModel()->text(0, 7), "作废");
    QVERIFY(m_boxes->requests().isEmpty());
}

void StatisticsTest::monthTotalWithAVoidedReceiptIsTheLedgersSummary()
{
    // A fourth receipt this month, voided and large, which must not reach either total.
    add(at(ThisMonth.addDays(3)), "王五", "押金", 1234567.89, "0");
    CReceiptBookDlg main(m_folder->session(), m_folder->settings());
    main.show();
    auto *range = main.findChild<QComboBox *>("1015");
    range->setFocus();
    // Home then Down CurrentMonth times selects the current-month range by keyboard, as a clerk
    // would.
    QTest::keyClick(range, Qt::Key_Home);
    for (int i = 0; i < Ledger::CurrentMonth; ++i)
        QTest::keyClick(range, Qt::Key_Down);
    QCOMPARE(range->currentIndex(), int(Ledger::CurrentMonth));
    const QString summary = main.findChild<QLabel *>("1062")->text();
    // Four receipts are counted, voided ones included, and the amount is 35050 fen, which is 100 +
    // 250.50 with both voided amounts left out.
    QCOMPARE(summary, Ledger::summaryFor(4, 35050));
    QString totals;
    {
        NextModalWindow statistics([&](QWidget *window) {
            totals = totalsOf(window);
            window->close();
        });
        QTest::mouseClick(main.findChild<QPushButton *>("14"), Qt::LeftButton);
    }
    QCOMPARE(totals,
             QStringLiteral("%1年%2月金额总计：350.50").arg(Today.year()).arg(Today.month()));
}

// Each stored moment must be counted in its own month and in none of its neighbours among February
// to June 2016.
void StatisticsTest::aMonthEndsAtItsLastSecond_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("month"); // yyyy-MM; empty: none of the months around it
    QTest::newRow("the first second of a month") << "2016-05-01 00:00:00"
                                                 << "2016-05";
    QTest::newRow("the last second of a month") << "2016-05-31 23:59:59"
                                                << "2016-05";
    QTest::newRow("the first second of the next") << "2016-06-01 00:00:00"
                                                  << "2016-06";
    QTest::newRow("the last second of the one before") << "2016-04-30 23:59:59"
                                                       << "2016-04";
    QTest::newRow("February's last day in a leap year") << "2016-02-29 23:59:59"
                                                        << "2016-02";
}

void StatisticsTest::aMonthEndsAtItsLastSecond()
{
    QFETCH(QString, stored);
    QFETCH(QString, month);
    add(stored, "边界", "月末", 1);
    for (const QDate &first : {QDate(2016, 2, 1), QDate(2016, 3, 1), QDate(2016, 4, 1),
                               QDate(2016, 5, 1), QDate(2016, 6, 1)}) {
        const std::optional<MonthlyStatistics::Result> result =
            MonthlyStatistics(MonthlyStatistics::Grouping::ByItem, first).run();
        QVERIFY(result);
        const bool counted = first.toString("yyyy-MM") == month;
        // The amount of 1 is 100 fen, so the total is 100 only in the expected month.
        QCOMPARE(result->total, counted ? 100 : 0);
        QCOMPARE(result->groups.size(), counted ? size_t(1) : size_t(0));
    }
}

void StatisticsTest::rowMenuOnlyOverASelectedRow()
{
    CStatDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = window.findChild<CSortListCtrl *>("1047");
    list->clearSelection();
    // The middle of the first row's second cell, where a right click would land.
    const QPoint firstRow = list->visualRect(list->model()->index(0, 1)).center();
    QStringList menus;
    const auto rightClick = [&] {
        // The timer is queued before the signal, so it runs while any menu is open and records its
        // object name and first action.
        QTimer::singleShot(0, [&menus] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menus << menu->objectName() + ":" + menu->actions().value(0)->text();
                menu->close();
            }
        });
        emit list->customContextMenuRequested(firstRow);
        // With no menu open, the timer fires here, so it cannot spill into the next click.
        QApplication::processEvents();
    };
    rightClick();
    QCOMPARE(menus, QStringList());
    list->selectOnly(0);
    rightClick();
    // With a row selected, menu 158 offers 显示详细(&D).
    QCOMPARE(menus, QStringList{"158:显示详细(&D)"});
}

// A million amounts between 90,000,000.01 and 99,999,999.99: their sum is beyond the point where
// a floating-point number still holds every fen. The ledger's summary and the statistics must
// say it to the fen.
void StatisticsTest::aMillionAmountsAddUpToTheFen()
{
    m_folder->exec("delete from NewReceipt");
    constexpr qint64 Receipts = 1000000;
    constexpr qint64 Base = 9000000000; // fen
    constexpr qint64 Spread = 999999999;
    constexpr qint64 Scatter = 2654435761;
    // Each amount in fen is Base + (i × Scatter mod Spread) + 1, which ranges from 9000000001 to
    // 9999999999. The modulo sign is passed through arg so the template holds only numbered
    // markers.
    const QString amount = QStringLiteral("(%1 + i * %2 %3 %4 + 1) / 100.0")
                               .arg(Base)
                               .arg(Scatter)
                               .arg("%")
                               .arg(Spread);
    // generate_series for the server engine and a recursive CTE otherwise; both insert a million
    // rows in one statement.
    if (onServerEngine())
        m_folder->exec(QStringLiteral("insert into NewReceipt (NO, Ndate, name, Nitems, money,"
                                      " standby1) select i::text, '2016-05-20 08:00:00', '张三',"
                                      " '房租', %1, '' from generate_series(1::bigint, %2) i")
                           .arg(amount)
                           .arg(Receipts));
    else
        m_folder->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1"
                                      " from n where i < %2) insert into NewReceipt (NO, Ndate,"
                                      " name, Nitems, money, standby1) select i, '2016-05-20"
                                      " 08:00:00', '张三', '房租', %1, '' from n")
                           .arg(amount)
                           .arg(Receipts));
    // The same formula in integers gives the exact total, about 9.5 × 10^15 fen, past the 2^53 up
    // to which a double holds every integer.
    qint64 exact = 0;
    for (qint64 i = 1; i <= Receipts; ++i)
        exact += Base + i * Scatter % Spread + 1;

    CReceiptBookDlg main(m_folder->session(), m_folder->settings());
    main.show();
    QCOMPARE(main.findChild<QLabel *>("1062")->text(), Ledger::summaryFor(Receipts, exact));
    QString totals;
    QStringList subtotals;
    {
        NextModalWindow statistics([&](QWidget *window) {
            // All records grouped by item leave one group, 房租, whose subtotal must equal the
            // total.
            window->findChild<QCheckBox *>("1061")->click();
            window->findChild<QPushButton *>("1052")->click();
            totals = totalsOf(window);
            for (const QStringList &row : rowsOf(groupsOf(window)))
                subtotals << row[2];
            window->close();
        });
        QTest::mouseClick(main.findChild<QPushButton *>("14"), Qt::LeftButton);
    }
    QCOMPARE(totals, "全部记录金额总计：" + Money::text(exact));
    QCOMPARE(subtotals, QStringList{Money::text(exact)});
}

// Creates the QApplication and runs every test slot.
QTEST_MAIN(StatisticsTest)
#include "tst_statistics.moc"
