/*
 * Checks how Ledger fills a LedgerRows model from the NewReceipt table of a fresh program folder.
 * It covers which receipts each date range selects relative to a fixed today, the latest-twenty
 * window, each column's texts, status words and colours, the summary line, and what a failed read
 * leaves behind. Each test inserts receipts with addReceipt, binds a Ledger to its rows with
 * Today, calls FillLedger, and reads columns back through columnTexts.
 */
#include "TestSupport.h"

#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace
{

// 2016-03-31: the month before has 29 days, so "the last month" starts on 2016-03-02.
const QDate Today(2016, 3, 31);

// Every receipt gets the number 0000001 and the payer 'payer'; standby1 holds the status, which is
// empty unless given.
void addReceipt(const ProgramFolderFixture &folder, const QString &date, double amount = 1,
                const QString &status = "")
{
    folder.exec("insert into NewReceipt (NO, Ndate, name, money, standby1) values (?, ?, ?, ?, ?)",
                {"0000001", date, "payer", amount, status});
}

} // namespace

class LedgerTest : public QObject
{
    Q_OBJECT
private slots:
    void rangesSelectTheirReceipts_data();
    void rangesSelectTheirReceipts();
    void latestTwentyAreShownOldestFirst();
    void rowsCarryTheStoredTextsAndStatus();
    void summaryCountsVoidedButLeavesTheirAmountOut();
    void summaryOfAnEmptyAndOfALargeLedger();
    void unreadableStoreKeepsTheRows();
};

void LedgerTest::rangesSelectTheirReceipts_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QStringList>("dates");
    // The dates straddle each boundary: 23:59:59 on 1 March and midnight on 2 March sit either
    // side of the last month's start, and 1 April lies after today.
    const QString feb29 = "2016-02-29 12:00:00", mar1 = "2016-03-01 23:59:59",
                  mar2 = "2016-03-02 00:00:00", mar31 = "2016-03-31 23:59:59",
                  apr1 = "2016-04-01 00:00:00", lastYear = "2015-03-31 10:00:00";
    QTest::newRow("all") << int(Ledger::AllReceipts)
                         << QStringList{feb29, mar1, mar2, mar31, apr1, lastYear};
    // The ranges end with the last second of today, so 31 March 23:59:59 is in and 1 April is out;
    // rows come in insertion order.
    QTest::newRow("last month") << int(Ledger::LastMonth) << QStringList{mar2, mar31};
    QTest::newRow("current month") << int(Ledger::CurrentMonth) << QStringList{mar1, mar2, mar31};
    QTest::newRow("today") << int(Ledger::Today) << QStringList{mar31};
    // A range number Ledger does not know falls back to every receipt.
    QTest::newRow("unknown range shows all")
        << 7 << QStringList{feb29, mar1, mar2, mar31, apr1, lastYear};
}

void LedgerTest::rangesSelectTheirReceipts()
{
    QFETCH(int, range);
    QFETCH(QStringList, dates);
    ProgramFolderFixture folder;
    for (const char *date : {"2016-02-29 12:00:00", "2016-03-01 23:59:59", "2016-03-02 00:00:00",
                             "2016-03-31 23:59:59", "2016-04-01 00:00:00", "2015-03-31 10:00:00"})
        addReceipt(folder, date);
    LedgerRows rows;
    Ledger ledger(&rows, Today);
    QVERIFY(ledger.FillLedger(range));
    QCOMPARE(columnTexts(rows, Ledger::Date), dates);
}

void LedgerTest::latestTwentyAreShownOldestFirst()
{
    ProgramFolderFixture folder;
    // Twenty-five receipts get ids 1 to 25; the latest twenty are 6 to 25, listed oldest first.
    for (int i = 0; i < 25; ++i)
        addReceipt(folder, "2016-03-01 10:00:00", i);
    LedgerRows rows;
    Ledger ledger(&rows, Today);
    QVERIFY(ledger.FillLedger(Ledger::Latest20));
    QStringList ids;
    for (int id = 6; id <= 25; ++id)
        ids << QString::number(id);
    QCOMPARE(columnTexts(rows, Ledger::Id), ids);

    // With only three receipts left, the window holds all of them.
    folder.exec("delete from NewReceipt where id > 3");
    QVERIFY(ledger.FillLedger(Ledger::Latest20));
    QCOMPARE(columnTexts(rows, Ledger::Id), (QStringList{"1", "2", "3"}));
}

void LedgerTest::rowsCarryTheStoredTextsAndStatus()
{
    ProgramFolderFixture folder;
    // The doubled quote stores O'Brien, and 1234.5 is shown with two decimals.
    folder.exec("insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money, company,"
                " Naccountant, remark, standby1) values ('0000007', '2016-03-05 08:09:10',"
                " 'O''Brien', '房租', '现金', 1234.5, '公司', '李四', '100%', '')");
    addReceipt(folder, "2016-03-06 00:00:00", 2, "0");
    addReceipt(folder, "2016-03-07 00:00:00", 3, "x");
    LedgerRows rows;
    Ledger ledger(&rows, Today);
    QVERIFY(ledger.FillLedger(Ledger::AllReceipts));
    QCOMPARE(rows.rowCount(), 3);
    QStringList first;
    for (int c = 0; c < Ledger::ColumnCount; ++c)
        first << rows.text(0, c);
    QCOMPARE(first, (QStringList{"1", "0000007", "2016-03-05 08:09:10", "O'Brien", "房租", "现金",
                                 "1234.50", "公司", "李四", "100%", "正常"}));
    // An empty status reads as 正常, a status of 0 reads as 作废 in red, and any other status gives an
    // empty text in black.
    QCOMPARE(columnTexts(rows, Ledger::Status), (QStringList{"正常", "作废", ""}));
    QCOMPARE(rows.rowTextColour(1), QColor(255, 0, 0));
    QCOMPARE(rows.rowTextColour(2), QColor(0, 0, 0));
    // A status that is neither normal nor voided counts in the total.
    QCOMPARE(ledger.summaryText(), " 统计:  汇总单据: 03张    汇总金额: 1237.50元");
}

void LedgerTest::summaryCountsVoidedButLeavesTheirAmountOut()
{
    ProgramFolderFixture folder;
    addReceipt(folder, "2016-03-01 00:00:00", 100);
    addReceipt(folder, "2016-03-02 00:00:00", 50, "0");
    LedgerRows rows;
    Ledger ledger(&rows, Today);
    // One fill emits exactly one summaryChanged.
    QSignalSpy summaries(&ledger, &Ledger::summaryChanged);
    QVERIFY(ledger.FillLedger(Ledger::AllReceipts));
    const QString expected = " 统计:  汇总单据: 02张    汇总金额: 100.00元";
    QCOMPARE(ledger.summaryText(), expected);
    QCOMPARE(summaries.size(), 1);
    // Restoring the voided receipt in row 1 brings its 50 into the total once the summary is
    // recomputed; the count stays at two.
    QVERIFY(ledger.toggleVoid(QStringLiteral("admin"), 1));
    ledger.UpdateLedgerSummary();
    QCOMPARE(ledger.summaryText(), " 统计:  汇总单据: 02张    汇总金额: 150.00元");
}

void LedgerTest::summaryOfAnEmptyAndOfALargeLedger()
{
    ProgramFolderFixture folder;
    LedgerRows rows;
    Ledger ledger(&rows, Today);
    // Before any fill, the summary is the bare heading.
    QCOMPARE(ledger.summaryText(), "汇总统计：");
    QVERIFY(ledger.FillLedger(Ledger::AllReceipts));
    // The receipt count is written with at least two digits, so 0 reads 00 while 100 reads 100.
    QCOMPARE(ledger.summaryText(), " 统计:  汇总单据: 00张    汇总金额: 0.00元");
    // A hundred amounts of 0.01 total exactly 1.00.
    for (int i = 0; i < 100; ++i)
        addReceipt(folder, "2016-03-01 00:00:00", 0.01);
    QVERIFY(ledger.FillLedger(Ledger::AllReceipts));
    QCOMPARE(ledger.summaryText(), " 统计:  汇总单据: 100张    汇总金额: 1.00元");
}

void LedgerTest::unreadableStoreKeepsTheRows()
{
    ProgramFolderFixture folder;
    addReceipt(folder, "2016-03-01 00:00:00", 5);
    LedgerRows rows;
    Ledger ledger(&rows, Today);
    QVERIFY(ledger.FillLedger(Ledger::AllReceipts));
    // A fill that cannot read the store returns false, shows one message, and keeps the row from
    // the last good fill.
    folder.makeStoreUnreadable();
    MessageBoxRecorder boxes;
    QVERIFY(!ledger.FillLedger(Ledger::AllReceipts));
    QCOMPARE(boxes.texts(), QStringList{cannotOpenUnreadable()});
    QCOMPARE(rows.rowCount(), 1);
}

QTEST_MAIN(LedgerTest)
#include "tst_ledger.moc"
