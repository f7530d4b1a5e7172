/*
 * Checks that StoredSettings copies the USER_SET row and the table2 row into its fields, that each
 * SettingsWriter function changes only the columns it owns, and that SettingsStore neither changes
 * its values nor emits changed when a write cannot be stored. Each test makes a fresh
 * ProgramFolderFixture, shapes the store with raw SQL through exec, then loads or writes and reads
 * rows back with rows. The data-driven tests carry the call under test as a std::function column,
 * so one body checks every writer against the same seeded rows.
 */
#include "TestSupport.h"

#include "core/drawing/Printers.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/StoredSettings.h"

#include <QDir>
#include <QSignalSpy>

#include <QTest>

#include <functional>

class SettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void missingRowKeepsBuiltInValues();
    void everyColumnReachesItsCopy();
    void emptyAndNonNumericValuesReadAsZero();
    void missingTable2RowIsCreated();
    void printerOtherThanOneIsKeptAsTyped();
    void writersTouchTheirColumnsOnly_data();
    void writersTouchTheirColumnsOnly();
    void refusedWriteLeavesTheRunsValues_data();
    void refusedWriteLeavesTheRunsValues();
};

void SettingsTest::missingRowKeepsBuiltInValues()
{
    ProgramFolderFixture folder;
    // With no settings row, loading has nothing to copy, so the values the object was built with
    // must come through unchanged.
    folder.exec("delete from USER_SET");
    StoredSettings s;
    s.LoadStoredSettings();
    QCOMPARE(s.paper, 1);
    QCOMPARE(s.paperWidthMm, 192);
    QCOMPARE(s.paperHeightMm, 105);
    QCOMPARE(s.nextNumber, "");
    QCOMPARE(s.title, "");
    // An update that matches no row still reports success, and the count below shows the writer
    // inserts no row either.
    QVERIFY(SettingsWriter::saveLoginChoice("admin", "1"));
    QCOMPARE(folder.rows("select count(*) from USER_SET")[0][0], "0");
}

void SettingsTest::everyColumnReachesItsCopy()
{
    ProgramFolderFixture folder;
    // Every column gets a distinct value so a field read from the wrong column shows up; the pairs
    // follow from the comparisons below, e.g. tableXSet -5 to offsetX, paperXSet 200 to
    // paperWidthMm, set1 -3 to marginX.
    folder.exec("update USER_SET set companySet='unit', payeeSet='payee', userNameSet='u',"
                " directLoginSet='1', titleSet='title', TremarkSet='bottom', paperSet=3,"
                " remarkSet='remark', payModuleSet='cash', nameSet='fee', NOSet='0000042',"
                " tableXSet='-5', tableYSet='6', printStyle='1', paperXSet='200',"
                " paperYSet='120', set1='-3', set2='4'");
    // After the leading '1', the values land in printerName, sealX 11, sealY 12, displayRange 3
    // and printSeal, in column order.
    folder.exec("insert into table2 values ('1', 'Office', '11', '12', '3', '1', '0')");
    StoredSettings s;
    s.LoadStoredSettings();
    const QStringList texts = {s.company,   s.payee, s.title,      s.bottomRemark, s.remark,
                               s.payModule, s.item,  s.nextNumber, s.printerName};
    QCOMPARE(texts, (QStringList{"unit", "payee", "title", "bottom", "remark", "cash", "fee",
                                 "0000042", "Office"}));
    const QList<int> numbers = {s.paper,        s.offsetX,       s.offsetY,     s.printStyle,
                                s.paperWidthMm, s.paperHeightMm, s.marginX,     s.marginY,
                                s.sealX,        s.sealY,         s.displayRange};
    QCOMPARE(numbers, (QList<int>{3, -5, 6, 1, 200, 120, -3, 4, 11, 12, 3}));
    QVERIFY(s.printSeal);
}

void SettingsTest::emptyAndNonNumericValuesReadAsZero()
{
    // On the server engine paperSet is an integer column that cannot hold 'x', so the case runs on
    // the file engine only.
    if (onServerEngine())
        QSKIP("the server keeps its integer column paperSet an integer");
    ProgramFolderFixture folder;
    // Non-numbers and empty strings read as 0, not as the built-in values: paperXSet 'wide' gives
    // paperWidthMm 0 where a missing row left 192.
    folder.exec("update USER_SET set paperSet='x', tableXSet='abc', tableYSet='', printStyle='',"
                " paperXSet='wide', paperYSet='', set1='', set2='mm'");
    // 'yes' in the seal-flag column reads as false, and the empty or non-numeric seal and range
    // columns read as 0.
    folder.exec("insert into table2 values ('1', '1', 'left', '', '', 'yes', '0')");
    StoredSettings s;
    s.LoadStoredSettings();
    const QList<int> numbers = {s.paper,        s.offsetX,       s.offsetY,     s.printStyle,
                                s.paperWidthMm, s.paperHeightMm, s.marginX,     s.marginY,
                                s.sealX,        s.sealY,         s.displayRange};
    QCOMPARE(numbers, QList<int>(numbers.size(), 0));
    QVERIFY(!s.printSeal);
}

void SettingsTest::missingTable2RowIsCreated()
{
    ProgramFolderFixture folder;
    // The fixture starts without a table2 row; the first load inserts one of defaults yet keeps
    // its own values for this load (seal 70 by 70, empty printer), and only a second load reads
    // that row.
    StoredSettings first;
    first.LoadStoredSettings();
    QCOMPARE(folder.rows("select * from table2"),
             (QList<QStringList>{{"1", "1", "0", "0", "0", "0", "0"}}));
    QCOMPARE(first.sealX, 70);
    QCOMPARE(first.sealY, 70);
    QCOMPARE(first.printerName, "");
    QCOMPARE(first.displayRange, 0);

    StoredSettings next;
    next.LoadStoredSettings();
    QCOMPARE(next.sealX, 0);
    QCOMPARE(next.sealY, 0);
    QCOMPARE(next.printerName, "1");
    // A stored printer name of '1' means the default printer: chosenPrinter turns it into
    // defaultPrinterName.
    QCOMPARE(Printers::chosenPrinter(next.printerName), Printers::defaultPrinterName());
    // The second load finds the row and inserts no duplicate.
    QCOMPARE(folder.rows("select count(*) from table2")[0][0], "1");
}

void SettingsTest::printerOtherThanOneIsKeptAsTyped()
{
    ProgramFolderFixture folder;
    // Any other name, even one no printer carries, is loaded exactly as stored rather than swapped
    // for the default.
    folder.exec("insert into table2 values ('1', 'No Such Printer', '0', '0', '0', '0', '0')");
    StoredSettings s;
    s.LoadStoredSettings();
    QCOMPARE(s.printerName, "No Such Printer");
}

using Writer = std::function<bool()>;
// Registering the callable type lets QTest hold a writer in a data column.
Q_DECLARE_METATYPE(Writer)

void SettingsTest::writersTouchTheirColumnsOnly_data()
{
    // Each row gives a writer, a select over the columns it owns plus neighbours it must leave
    // alone, and the first row expected; the neighbours keep what the test body seeds: userNameSet
    // 'u', directLoginSet '1', titleSet 'T', and table2 'P', '5', '6'.
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("login choice") << Writer([] {
        return SettingsWriter::saveLoginChoice("李四", "1");
    }) << "select userNameSet, directLoginSet, titleSet from USER_SET"
                                  << QStringList{"李四", "1", "T"};
    QTest::newRow("default administrator") << Writer([] {
        return SettingsWriter::resetForDefaultAdministrator("admin", "0", "收款收据", "");
    }) << "select userNameSet, directLoginSet, titleSet, TremarkSet, NOSet from USER_SET"
                                           << QStringList{"admin", "0", "收款收据", "", "0000001"};
    // Only directLoginSet drops to '0'; the user name 'u' is kept.
    QTest::newRow("cancel direct login")
        << Writer([] { return SettingsWriter::cancelDirectLogin(); })
        << "select userNameSet, directLoginSet from USER_SET" << QStringList{"u", "0"};
    QTest::newRow("form defaults")
        << Writer([] {
               // saveFormDefaults gets a whole StoredSettings but writes only the form's fields:
               // d.title is empty, yet titleSet stays 'T'.
               StoredSettings d;
               d.company = "unit";
               d.payee = "payee";
               d.remark = "remark";
               d.payModule = "cash";
               d.item = "fee";
               d.nextNumber = "0000009";
               return SettingsWriter::saveFormDefaults(d);
           })
        << "select companySet, payeeSet, remarkSet, payModuleSet, nameSet, NOSet, titleSet"
           " from USER_SET"
        << QStringList{"unit", "payee", "remark", "cash", "fee", "0000009", "T"};
    QTest::newRow("print settings")
        << Writer([] {
               // The arguments fill titleSet, TremarkSet, paperSet, tableXSet, tableYSet,
               // printStyle, set1 and set2 in that order.
               return SettingsWriter::savePrintSettings("title", "bottom", 4, "-1", "2", "1", "3",
                                                        "-4");
           })
        << "select titleSet, TremarkSet, paperSet, tableXSet, tableYSet, printStyle, set1, set2,"
           " NOSet from USER_SET"
        << QStringList{"title", "bottom", "4", "-1", "2", "1", "3", "-4", "0000001"};
    QTest::newRow("custom paper") << Writer([] {
        return SettingsWriter::saveCustomPaper("210", "99");
    }) << "select paperXSet, paperYSet, paperSet from USER_SET"
                                  << QStringList{"210", "99", "2"};
    QTest::newRow("display range")
        << Writer([] { return SettingsWriter::saveDisplayRange(3); }) << "select * from table2"
        << QStringList{"1", "P", "5", "6", "3", "0", "0"};
    // A quote in the name must be stored literally rather than ending the statement.
    QTest::newRow("printer") << Writer([] { return SettingsWriter::savePrinterName("Q'1"); })
                             << "select * from table2"
                             << QStringList{"1", "Q'1", "5", "6", "0", "0", "0"};
    // The seal writer fills the third, fourth and sixth columns, leaving printer 'P' and range
    // '0'.
    QTest::newRow("seal") << Writer([] { return SettingsWriter::saveSealSettings("8", "9", "1"); })
                          << "select * from table2"
                          << QStringList{"1", "P", "8", "9", "0", "1", "0"};
}

void SettingsTest::writersTouchTheirColumnsOnly()
{
    QFETCH(Writer, writer);
    QFETCH(QString, select);
    QFETCH(QStringList, expected);
    ProgramFolderFixture folder;
    folder.exec("update USER_SET set userNameSet = 'u', directLoginSet = '1', titleSet = 'T',"
                " paperSet = 2");
    folder.exec("insert into table2 values ('1', 'P', '5', '6', '0', '0', '0')");
    QVERIFY(writer());
    // value(0) gives an empty list when the select finds no row, so a missing row fails the
    // comparison instead of indexing out of range.
    QCOMPARE(folder.rows(select).value(0), expected);
}

namespace
{

// Every value of the settings, as text.
QStringList everyValue(const SettingsStore &settings)
{
    // Font face names join the list so a refused setFonts that still changed the fonts in memory
    // is caught.
    const StoredSettings &s = settings.values();
    QStringList values = {
        s.company,    s.payee, s.remark,       s.payModule,   s.item,
        s.nextNumber, s.title, s.bottomRemark, s.printerName, QString::number(s.printSeal)};
    for (int number : {s.paper, s.paperWidthMm, s.paperHeightMm, s.offsetX, s.offsetY, s.printStyle,
                       s.marginX, s.marginY, s.sealX, s.sealY, s.displayRange})
        values << QString::number(number);
    for (int role = 0; role < PrintFonts::RoleCount; ++role)
        values << settings.fonts().description(PrintFonts::Role(role)).faceName;
    return values;
}

} // namespace

using SettingsWrite = std::function<bool(SettingsStore &)>;
Q_DECLARE_METATYPE(SettingsWrite)

void SettingsTest::refusedWriteLeavesTheRunsValues_data()
{
    QTest::addColumn<SettingsWrite>("write");
    QTest::newRow("print layout") << SettingsWrite([](SettingsStore &s) {
        return s.setPrintLayout({"新标题", "底部", 2, "10", "20", true, "3", "4"});
    });
    QTest::newRow("custom paper") << SettingsWrite(
        [](SettingsStore &s) { return s.setCustomPaper("200", "100"); });
    QTest::newRow("display range")
        << SettingsWrite([](SettingsStore &s) { return s.setDisplayRange(3); });
    QTest::newRow("printer") << SettingsWrite(
        [](SettingsStore &s) { return s.setPrinterName("Office"); });
    QTest::newRow("seal") << SettingsWrite(
        [](SettingsStore &s) { return s.setSeal("9", "8", true); });
    QTest::newRow("fonts") << SettingsWrite([](SettingsStore &s) {
        PrintFonts fonts = s.fonts();
        FontDescription title = fonts.description(PrintFonts::Title);
        title.faceName = "楷体";
        fonts.setDescription(PrintFonts::Title, title);
        return s.setFonts(fonts);
    });
}

void SettingsTest::refusedWriteLeavesTheRunsValues()
{
    QFETCH(SettingsWrite, write);
    ProgramFolderFixture folder;
    MessageBoxRecorder boxes;
    SettingsStore &settings = folder.settings();
    // Both loads come before the snapshot, so before holds the stored values and fonts.
    settings.load();
    settings.loadFonts();
    const QStringList before = everyValue(settings);
    // Neither the store nor the font file can be written.
    folder.makeStoreUnreadable();
    // A directory under the font file's name makes writing that file fail.
    QVERIFY(QFile::remove(folder.filePath(PrintFonts::FileName)));
    QVERIFY(QDir(folder.path()).mkdir(PrintFonts::FileName));
    const QSignalSpy announced(&settings, &SettingsStore::changed);
    QVERIFY(!write(settings));
    // The refused setter must leave every in-memory value as loaded, fonts included.
    QCOMPARE(everyValue(settings), before);
    QCOMPARE(announced.count(), 0);
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
