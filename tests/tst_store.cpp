/*
 * Tests the store layer: parsing text to numbers, the tables and column order of a new store, and
 * creating a store only when it is missing or left half-built. It also covers adding the current
 * indexes to an older store, and how a store that is unreadable or missing is reported and left as
 * it was. Further tests cover which store the data-source registration points at, reading values
 * by position as text, error boxes in Chinese with the store's own text as details, and storing
 * awkward text byte for byte. Each test builds its own ProgramFolderFixture, and many record
 * message boxes to check what the clerk would see.
 */
#include "TestSupport.h"

#include "core/base/TextNumber.h"
#include "core/settings/StoredSettings.h"
#include "core/store/DataSource.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <limits>

class StoreTest : public QObject
{
    Q_OBJECT
private slots:
    void textToNumber_data();
    void textToNumber();
    void newStoreHasEveryTableInColumnOrder();
    void newStoreHoldsOnlyTheSettingsRow();
    void existingStoreIsNotTouched();
    void whatAnInterruptedStartLeftIsBuiltOn_data();
    void whatAnInterruptedStartLeftIsBuiltOn();
    void linkToAMissingStoreIsLeftAlone();
    void earlierStoreGetsTheIndexesOfStatisticsAndSummary();
    void fileThatIsNoStoreIsReportedAndKept();
    void missingStoreIsReportedAndNotCreated();
    void registrationPointsAtTheProgramFolder();
    void valuesAreReadByPositionAsText();
    void rejectedStatementSaysSoInChineseWithTheStoresWordsBehind();
    void awkwardTextIsStoredByteIdentical();
};

// Each row gives the text and the expected int, qint64 and double. Integers stop at the first
// point and clamp to their type's range: "20160520001" becomes 2147483647 as an int but stays
// exact as a qint64.
void StoreTest::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");
    QTest::addColumn<qint64>("wide");
    QTest::addColumn<double>("number");
    const qint64 widest = std::numeric_limits<qint64>::max();
    QTest::newRow("empty") << "" << 0 << qint64(0) << 0.0;
    QTest::newRow("letters") << "abc" << 0 << qint64(0) << 0.0;
    QTest::newRow("digits") << "0000123" << 123 << qint64(123) << 123.0;
    QTest::newRow("blanks and sign") << "  -42" << -42 << qint64(-42) << -42.0;
    QTest::newRow("plus sign") << "+7" << 7 << qint64(7) << 7.0;
    QTest::newRow("trailing text") << "12ab" << 12 << qint64(12) << 12.0;
    QTest::newRow("decimal") << "1234.56" << 1234 << qint64(1234) << 1234.56;
    QTest::newRow("leading point") << ".5" << 0 << qint64(0) << 0.5;
    QTest::newRow("trailing point") << "3." << 3 << qint64(3) << 3.0;
    // Parsing stops at the second point, giving 1.2.
    QTest::newRow("second point stops") << "1.2.3" << 1 << qint64(1) << 1.2;
    QTest::newRow("two signs") << "--1" << 0 << qint64(0) << 0.0;
    // A blank between the sign and the digits makes the text no number, so it parses to 0.
    QTest::newRow("sign then blank") << "- 1" << 0 << qint64(0) << 0.0;
    QTest::newRow("comma is no point") << "1,5" << 1 << qint64(1) << 1.0;
    QTest::newRow("date-based number")
        << "20160520001" << 2147483647 << qint64(20160520001) << 20160520001.0;
    QTest::newRow("past 64 bits saturates")
        << "99999999999999999999" << 2147483647 << widest << 99999999999999999999.0;
    QTest::newRow("negative past 64 bits")
        << "-99999999999999999999" << -2147483647 - 1 << std::numeric_limits<qint64>::min()
        << -99999999999999999999.0;
    // 400 nines overflow a double to HUGE_VAL, while the integers clamp to their maximum.
    QTest::newRow("past double is infinite")
        << QString(400, QLatin1Char('9')) << 2147483647 << widest << HUGE_VAL;
    QTest::newRow("tiny fraction is zero")
        << "0." + QString(400, QLatin1Char('0')) + "1" << 0 << qint64(0) << 0.0;
    QTest::newRow("CJK") << "壹" << 0 << qint64(0) << 0.0;
}

void StoreTest::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(int, integer);
    QFETCH(qint64, wide);
    QFETCH(double, number);
    QCOMPARE(TextNumber::toInt(text), integer);
    QCOMPARE(TextNumber::toInt64(text), wide);
    QCOMPARE(TextNumber::toDouble(text), number);
}

void StoreTest::newStoreHasEveryTableInColumnOrder()
{
    // Readers take columns by position: this order is the file format.
    const QList<QPair<QString, QStringList>> expected = {
        {"NewReceipt",
         {"id", "NO", "Ndate", "name", "Nitems", "payMoudle", "money", "company", "Naccountant",
          "remark", "standby1"}},
        {"USER", {"userId", "userName", "power", "code"}},
        {"USER_SET",
         {"id", "companySet", "payeeSet", "userNameSet", "directLoginSet", "titleSet", "TremarkSet",
          "paperSet", "remarkSet", "payModuleSet", "nameSet", "NOSet", "tableXSet", "tableYSet",
          "printStyle", "paperXSet", "paperYSet", "set1", "set2"}},
        {"table2", {"row1", "row2", "row3", "row4", "row5", "row6", "row7"}},
        {"NReceitems", {"items"}},
        {"RECEIVE_ITEMS", {"items"}},
        {"NPEOPLE", {"items"}},
        {"PAY_MODULE_ITEMS", {"items"}},
        {"COMPANY_ITEMS", {"items"}},
        {"OperationLog",
         {"id", "loggedAt", "userName", "machine", "action", "receiptId", "receiptNo",
          "fieldsBefore", "fieldsAfter", "hash"}},
    };
    ProgramFolderFixture folder;
    // Internal sqlite tables are left out, so only the program's tables are counted.
    const auto tables = folder.rows("select name from sqlite_master where type = 'table'"
                                    " and name not like 'sqlite%' order by name");
    QCOMPARE(tables.size(), expected.size());
    for (const auto &[table, columns] : expected) {
        QStringList actual;
        for (const QStringList &row :
             folder.rows(QStringLiteral("pragma table_info(\"%1\")").arg(table)))
            actual << row[1];
        QCOMPARE(actual, columns);
    }
}

void StoreTest::newStoreHoldsOnlyTheSettingsRow()
{
    ProgramFolderFixture folder;
    const auto settings =
        folder.rows("select id, NOSet, userNameSet, directLoginSet, paperXSet, paperYSet"
                    " from USER_SET");
    // The one settings row starts numbering at 0000001 with paper size 192 by 105.
    QCOMPARE(settings, (QList<QStringList>{{"1", "0000001", "", "", "192", "105"}}));
    for (const char *table : {"NewReceipt", "\"USER\"", "table2", "NReceitems", "RECEIVE_ITEMS",
                              "NPEOPLE", "PAY_MODULE_ITEMS", "COMPANY_ITEMS"})
        QCOMPARE(folder.rows(QStringLiteral("select count(*) from %1").arg(table))[0][0], "0");
}

void StoreTest::existingStoreIsNotTouched()
{
    ProgramFolderFixture folder;
    folder.exec("update USER_SET set NOSet = '0000500'");
    // An existing store must come back as AlreadyThere with its changed NOSet kept.
    QCOMPARE(StoreSchema::createStoreIfMissing(folder.storePath()),
             StoreSchema::CreateResult::AlreadyThere);
    QCOMPARE(folder.rows("select NOSet from USER_SET")[0][0], "0000500");
}

void StoreTest::whatAnInterruptedStartLeftIsBuiltOn_data()
{
    // Three leftovers of an interrupted start: an empty file, a database with only a header, and a
    // half-built .building file beside a missing store.
    QTest::addColumn<QString>("left");
    QTest::newRow("empty file") << "empty";
    QTest::newRow("database without tables") << "no tables";
    QTest::newRow("half-built store beside it") << "building";
}

void StoreTest::whatAnInterruptedStartLeftIsBuiltOn()
{
    QFETCH(QString, left);
    ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    const QString path = folder.storePath();
    if (left == "empty") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (left == "no tables") {
        QProcess sqlite;
        sqlite.start("sqlite3", {path, "pragma user_version = 1"});
        QVERIFY(sqlite.waitForFinished() && sqlite.exitCode() == 0);
        QVERIFY(QFileInfo(path).size() > 0);
    } else {
        QFile file(path + ".building");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half a store");
    }
    // Each leftover is built into a full store, and the .building file is removed.
    QCOMPARE(StoreSchema::createStoreIfMissing(path), StoreSchema::CreateResult::Created);
    QCOMPARE(folder.rows("select NOSet from USER_SET")[0][0], "0000001");
    QVERIFY(!QFile::exists(path + ".building"));
}

void StoreTest::linkToAMissingStoreIsLeftAlone()
{
    ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    const QString target = folder.filePath("absent-drive/ZVPrintData.zvd");
    // The store path is a link to a file that does not exist; creation must treat it as present
    // and make neither the target nor its folder.
    QVERIFY(QFile::link(target, folder.storePath()));
    QCOMPARE(StoreSchema::createStoreIfMissing(folder.storePath()),
             StoreSchema::CreateResult::AlreadyThere);
    QCOMPARE(QFileInfo(folder.storePath()).symLinkTarget(), target);
    QVERIFY(!QFile::exists(target));
}

void StoreTest::earlierStoreGetsTheIndexesOfStatisticsAndSummary()
{
    ProgramFolderFixture folder;
    folder.exec("insert into NewReceipt (NO, name, Nitems, money) values ('1', '张三', '房租', 5)");
    // The current indexes are dropped and the two older ones, without the status column, are made,
    // so that addMissingTables has to rebuild them.
    folder.exec("drop index NewReceiptItemSums");
    folder.exec("drop index NewReceiptPayerSums");
    folder.exec("drop index NewReceiptStatus");
    folder.exec("drop index NewReceiptNumber");
    // An earlier version's statistics indexes, without the status.
    folder.exec("create index NewReceiptItems on NewReceipt (Nitems, money)");
    folder.exec("create index NewReceiptPayers on NewReceipt (name, money)");
    QVERIFY(StoreSchema::addMissingTables(folder.storePath()));
    const auto plan = [&folder](const QString &query) {
        // The plan's detail text is the last column of its last row.
        return folder.rows("explain query plan " + query).last().last();
    };
    for (const auto &[column, index] :
         {std::pair{"Nitems", "NewReceiptItemSums"}, std::pair{"name", "NewReceiptPayerSums"}}) {
        const QString sums =
            plan(QStringLiteral("select %1, sum(case when standby1 = '0' then 0 else money end)"
                                " from NewReceipt group by %1")
                     .arg(column));
        // Grouped sums by item or by payer must be answered from the covering index alone.
        QVERIFY2(sums.contains(QStringLiteral("COVERING INDEX ") + index), qPrintable(sums));
    }
    // The older indexes are removed.
    QCOMPARE(folder.rows("select count(*) from sqlite_master where name in"
                         " ('NewReceiptItems', 'NewReceiptPayers')")[0][0],
             "0");
    const QString byNumber = plan("select id from NewReceipt where NO = '1'");
    QVERIFY2(byNumber.contains("INDEX NewReceiptNumber"), qPrintable(byNumber));
    const QString voidedSum =
        folder.rows("explain query plan select total(money) from NewReceipt where standby1 = '0'")
            .last()
            .last();
    QVERIFY2(voidedSum.contains("COVERING INDEX NewReceiptStatus"), qPrintable(voidedSum));
    QCOMPARE(folder.rows("select NO, name from NewReceipt"), (QList<QStringList>{{"1", "张三"}}));
    // A second run over the upgraded store still succeeds.
    QVERIFY(StoreSchema::addMissingTables(folder.storePath()));
}

void StoreTest::fileThatIsNoStoreIsReportedAndKept()
{
    ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    const QByteArray content = "this is a letter, not a ledger\n";
    {
        QFile file(folder.storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A text file at the store path counts as present, so it is neither replaced nor made into a
    // store.
    QCOMPARE(StoreSchema::createStoreIfMissing(folder.storePath()),
             StoreSchema::CreateResult::AlreadyThere);
    QVERIFY(!StoreSchema::addMissingTables(folder.storePath()));
    MessageBoxRecorder boxes;
    StoredSettings settings;
    settings.LoadStoredSettings();
    // Loading the settings raises one CannotOpen box, saving fails, and the letter's bytes are
    // unchanged.
    QCOMPARE(boxes.texts(), QStringList{CannotOpen});
    QVERIFY(!SettingsWriter::saveDisplayRange(2));
    QFile file(folder.storePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void StoreTest::missingStoreIsReportedAndNotCreated()
{
    ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    MessageBoxRecorder boxes;
    {
        StoreConnection store;
        QVERIFY(!store.isOpen());
        QVERIFY(!store.execute("select 1"));
    }
    // Both the failed open and the failed execute give exactly one box with only an OK button, and
    // no store file is created.
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests()[0].text, CannotOpen);
    QCOMPARE(boxes.requests()[0].buttons, QMessageBox::Ok);
    QVERIFY(!QFile::exists(folder.storePath()));
}

void StoreTest::registrationPointsAtTheProgramFolder()
{
    ProgramFolderFixture first;
    ProgramFolderFixture second;
    // Registration points the QSQLITE driver at the first folder's store.
    DataSource::RegisterDataSource(first.path());
    DataSource::Entry entry = DataSource::lookup();
    QCOMPARE(entry.driver, "QSQLITE");
    QCOMPARE(entry.database, first.storePath());
    QCOMPARE(entry.password, "73948160");

    // A copy of the program in the second folder starts and registers its own store.
    {
        // The inner scope destroys QSettings, which writes the change to the INI file.
        QSettings odbc(QSettings::IniFormat, QSettings::UserScope, "ODBC", "odbc");
        odbc.setValue("ZVPrintData/Database", QDir::toNativeSeparators(second.storePath()));
    }
    // lookup now follows the INI entry to the second folder's store.
    QCOMPARE(DataSource::lookup().database, second.storePath());
    first.exec("update USER_SET set NOSet = 'first'");
    second.exec("update USER_SET set NOSet = 'second'");
    {
        StoreConnection store;
        // Yet a connection in this run writes to and reads from the first store, and the second
        // store's remarkSet stays empty.
        QVERIFY(store.execute("update USER_SET set remarkSet = 'written by this run'"));
        StoreCursor row = store.query("select NOSet from USER_SET");
        QVERIFY(row.next());
        QCOMPARE(row.text(0), "first");
    }
    QCOMPARE(second.rows("select remarkSet from USER_SET")[0][0], "");
}

void StoreTest::valuesAreReadByPositionAsText()
{
    ProgramFolderFixture folder;
    folder.exec("insert into NewReceipt (NO, Ndate, money) values ('0000001',"
                " '2016-05-20 08:30:00', 100)");
    StoreConnection store;
    // Columns are read by position: 0 is id "1", 3 is the empty name, and 6 is money formatted
    // with two decimals.
    StoreCursor row = store.query("select * from NewReceipt");
    QVERIFY(row.next());
    QCOMPARE(row.text(0), "1");
    QCOMPARE(row.text(1), "0000001");
    QCOMPARE(row.text(2), "2016-05-20 08:30:00");
    QCOMPARE(row.text(3), "");
    QCOMPARE(row.text(6), "100.00");
    QVERIFY(!row.next());
}

void StoreTest::rejectedStatementSaysSoInChineseWithTheStoresWordsBehind()
{
    ProgramFolderFixture folder;
    MessageBoxRecorder boxes;
    StoreConnection store;
    QVERIFY(store.isOpen());
    QVERIFY(!store.execute("update NoSuchTable set x = 1"));
    QVERIFY(!store.query("select * from NoSuchTable").isValid());
    // Both the failed update and the failed query raise a box each.
    QCOMPARE(boxes.requests().size(), 2);
    // The clerk reads Chinese; the store's own words are behind the box's details button.
    QCOMPARE(boxes.texts()[0], "账本出错，这次操作没有完成，账本中的数据没有改变。");
    // The store's own message, "no such table", is carried in the box's details.
    QVERIFY2(boxes.requests()[0].details.contains("no such table"),
             qPrintable(boxes.requests()[0].details));
    QCOMPARE(boxes.requests()[0].icon, QMessageBox::Critical);
}

void StoreTest::awkwardTextIsStoredByteIdentical()
{
    ProgramFolderFixture folder;
    // Quotes, a percent sign, a backslash and a statement-like tail in the company name.
    const QString awkward = QStringLiteral("O'Brien \"报销\" 100% \\n '); drop table USER; --");
    StoredSettings defaults;
    defaults.company = awkward;
    defaults.nextNumber = QStringLiteral("0000002");
    QVERIFY(SettingsWriter::saveFormDefaults(defaults));
    const auto row = folder.rows("select companySet, NOSet from USER_SET");
    // The stored text equals the input byte for byte, and USER still exists and is empty, so the
    // tail was stored as plain text.
    QCOMPARE(row[0][0].toUtf8(), awkward.toUtf8());
    QCOMPARE(row[0][1], "0000002");
    QCOMPARE(folder.rows("select count(*) from \"USER\"")[0][0], "0");
}

// Creates the QApplication and runs every test slot.
QTEST_MAIN(StoreTest)
#include "tst_store.moc"
