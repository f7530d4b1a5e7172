/*
 * Checks workbook export from the main and statistics windows. init points HOME at a temporary
 * folder, seeds two receipts dated today, and replaces the desktop file opener with a lambda that
 * records each path and returns m_openerAnswer. Clicking the button named 1050 writes a workbook,
 * and exported returns the first path the opener recorded. readBack runs a Python helper that
 * prints the workbook as JSON: cells keyed by address with type, value and bold, plus sheet names,
 * row heights and column widths. The other tests cover a cancelled export, an unwritable documents
 * folder, an opener that refuses, and width units.
 */
#include "TestSupport.h"

#include "core/receipts/Ledger.h"
#include "core/reports/SheetExport.h"
#include "gui/controls/DesktopFiles.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/reports/CStatDlg.h"
#include "gui/reports/SheetFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// What openpyxl reads from the workbook (see dump_sheet.py).
QJsonObject readBack(const QString &path)
{
    // Errors are only logged. A failed run yields an empty object, so the test's comparisons fail
    // rather than the helper.
    QProcess python;
    python.start("/usr/bin/python3", {QStringLiteral(SHEET_DUMP_SCRIPT), path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        qWarning() << python.readAllStandardError();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QJsonObject cell(const QJsonObject &sheet, const QString &address)
{
    // An address that was not written gives an empty object, which the tests use to check that a
    // cell stayed empty.
    return sheet["cells"].toObject()[address].toObject();
}

QString text(const QJsonObject &sheet, const QString &address)
{
    const QJsonObject c = cell(sheet, address);
    // A cell of any other type reads as a marker text, so a number written where text was expected
    // fails the comparison.
    return c["type"] == "text" ? c["value"].toString() : QStringLiteral("<not text>");
}

double number(const QJsonObject &sheet, const QString &address)
{
    const QJsonObject c = cell(sheet, address);
    // Gives -1 for a cell that is not a number; no tested amount equals -1.
    return c["type"] == "number" ? c["value"].toDouble() : -1;
}

bool bold(const QJsonObject &sheet, const QString &address)
{
    return cell(sheet, address)["bold"].toBool();
}

} // namespace

class ExportTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ledgerSheetHoldsTheListAsShown();
    void emptyLedgerGivesTheHeadingsOnly();
    void statisticsSheetHasTitleTotalAndGroups();
    void unwritableFolderIsReportedAndTheProgramGoesOn();
    void workbookNobodyOpensIsReportedWithItsPath();
    void widthsCountCjkCharactersTwice();
    void cancelledExportLeavesNoFile();

private:
    CReceiptBookDlg *openMainWindow();
    QString exported(QWidget *window);

    std::unique_ptr<QTemporaryDir> m_home;
    // Restored in cleanup before the temporary home is removed.
    QByteArray m_previousHome;
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CReceiptBookDlg> m_main;
    // The paths the stub opener received, in order.
    QStringList m_opened;
    // What the stub opener reports back; false stands for no program able to open the workbook.
    bool m_openerAnswer = true;
};

void ExportTest::init()
{
    // Workbooks go to the documents folder of this home.
    m_previousHome = qgetenv("HOME");
    m_home = std::make_unique<QTemporaryDir>();
    // encodeName converts the path to the file system's encoding before it goes into the
    // environment.
    qputenv("HOME", QFile::encodeName(m_home->path()));
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_opened.clear();
    m_openerAnswer = true;
    // The lambda captures this test object, which is why cleanup clears the opener first.
    DesktopFiles::setOpener([this](const QUrl &file) {
        m_opened << file.toLocalFile();
        return m_openerAnswer;
    });
    // The receipts are dated today, so they fall in the statistics window's period, which is the
    // current month.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString insert = "insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money,"
                           " company, Naccountant, remark, standby1)"
                           " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Receipt 0012 has 1234.5 and an empty standby1. Receipt 0013 has 35 and standby1 '0', which
    // the sheet shows as voided.
    m_folder->exec(insert, {"0012", today + " 08:00:00", "张三", "房租", "现金", 1234.5, "甲公司",
                            "李四", "", ""});
    m_folder->exec(insert, {"0013", today + " 09:30:00", "Anna", "水费", "转账", 35, "甲公司",
                            "李四", "备注", "0"});
}

void ExportTest::cleanup()
{
    // Cleared first, before the window and fixture it could be called from go away.
    DesktopFiles::setOpener({});
    m_main.reset();
    m_boxes.reset();
    m_folder.reset();
    qputenv("HOME", m_previousHome);
    m_home.reset();
}

CReceiptBookDlg *ExportTest::openMainWindow()
{
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = QStringLiteral("管理员");
    m_main = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_main->show();
    return m_main.get();
}

QString ExportTest::exported(QWidget *window)
{
    // Finds the export button by object name. Gives an empty path when nothing was opened.
    QTest::mouseClick(window->findChild<QPushButton *>("1050"), Qt::LeftButton);
    return m_opened.value(0);
}

void ExportTest::cancelledExportLeavesNoFile()
{
    // A recursive query adds 20000 receipts numbered from 0000101, so the export reaches the
    // progress dialog that ProgressCanceller must cancel exactly once.
    m_folder->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000)"
                   " insert into NewReceipt (NO, Ndate, name, money, standby1)"
                   " select printf('%07d', 100 + i), '2016-05-20 08:00:00', '张三', i, '' from n");
    CReceiptBookDlg *main = openMainWindow();
    ProgressCanceller canceller;
    QTest::mouseClick(main->findChild<QPushButton *>("1050"), Qt::LeftButton);
    QCOMPARE(canceller.cancelled(), 1);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_boxes->requests().isEmpty());
    // No opener call, no message box and no file in Documents: a cancelled export leaves nothing
    // behind.
    QCOMPARE(QDir(QDir(m_home->path()).filePath("Documents")).entryList(QDir::Files),
             QStringList());
}

void ExportTest::ledgerSheetHoldsTheListAsShown()
{
    CReceiptBookDlg *main = openMainWindow();
    main->findChild<CSortListCtrl *>("1000")->listModel()->sortByColumn(Ledger::Payer);
    const QString path = exported(main);
    // The workbook goes to Documents under HOME, with a fixed name prefix followed by a space.
    QVERIFY(path.startsWith(QDir(m_home->path()).filePath("Documents/收款记录 ")));
    QVERIFY(path.endsWith(".xlsx"));
    const QJsonObject sheet = readBack(path);
    QCOMPARE(sheet["sheets"].toArray().toVariantList(), QVariantList{"sheet1"});
    const QStringList headings = {"序号",     "收据编号", "开票日期", "缴款单位或个人",
                                  "款项内容", "收款方式", "总金额",   "收款单位",
                                  "收款人",   "备注",     "状态"};
    for (int column = 0; column < headings.size(); ++column) {
        // Column letters are 'A' plus the index, which covers the 11 headings, A to K.
        const QString address = QString(QChar('A' + column)) + "1";
        QCOMPARE(text(sheet, address), headings[column]);
        QVERIFY2(bold(sheet, address), qPrintable(address));
    }
    // The heading row is 22 high.
    QCOMPARE(sheet["heights"].toObject()["1"].toDouble(), 22.0);
    // Sorted by payer: Anna before 张三.
    QCOMPARE(text(sheet, "B2"), "0013");
    QCOMPARE(text(sheet, "D2"), "Anna");
    QCOMPARE(text(sheet, "K2"), "作废");
    QCOMPARE(number(sheet, "G2"), 35.0);
    QCOMPARE(text(sheet, "B3"), "0012");
    QCOMPARE(text(sheet, "A3"), "1");
    QCOMPARE(number(sheet, "G3"), 1234.5);
    QCOMPARE(text(sheet, "C3"), QDate::currentDate().toString("yyyy-MM-dd") + " 08:00:00");
    QVERIFY(!bold(sheet, "B2"));
    QVERIFY(cell(sheet, "A4").isEmpty());
    QVERIFY(m_boxes->requests().isEmpty());
}

void ExportTest::emptyLedgerGivesTheHeadingsOnly()
{
    m_folder->exec("delete from NewReceipt");
    const QJsonObject sheet = readBack(exported(openMainWindow()));
    // Eleven cells means only the heading row was written.
    QCOMPARE(sheet["cells"].toObject().size(), 11);
    QCOMPARE(text(sheet, "G1"), "总金额");
}

void ExportTest::statisticsSheetHasTitleTotalAndGroups()
{
    CStatDlg window;
    const QDate today = QDate::currentDate();
    const QString period = QStringLiteral("%1年%2月").arg(today.year()).arg(today.month());
    const QString path = exported(&window);
    QVERIFY(QFileInfo(path).fileName().startsWith(period + "分类统计 "));
    const QJsonObject sheet = readBack(path);
    QCOMPARE(sheet["sheets"].toArray().toVariantList(), QVariantList{"sheet1"});
    QCOMPARE(text(sheet, "B1"), period + "分类统计 ");
    QCOMPARE(text(sheet, "C1"), "金额总计");
    // The voided receipt of 35.00 is cancelled: its group stays, with nothing counted.
    QCOMPARE(text(sheet, "D1"), "1234.50");
    QVERIFY(cell(sheet, "A1").isEmpty());
    // The title row is 36 high and the heading row 22.
    QCOMPARE(sheet["heights"].toObject()["1"].toDouble(), 36.0);
    QCOMPARE(sheet["heights"].toObject()["2"].toDouble(), 22.0);
    const QStringList headings = {"序号", "收款事由", "金额小计"};
    for (int column = 0; column < headings.size(); ++column) {
        QCOMPARE(text(sheet, QString(QChar('A' + column)) + "2"), headings[column]);
        QVERIFY(bold(sheet, QString(QChar('A' + column)) + "2"));
    }
    QCOMPARE(text(sheet, "A3"), "1");
    QCOMPARE(text(sheet, "B3"), "房租");
    QCOMPARE(number(sheet, "C3"), 1234.5);
    QCOMPARE(text(sheet, "B4"), "水费");
    QCOMPARE(number(sheet, "C4"), 0.0);
    QVERIFY(cell(sheet, "A5").isEmpty());
    // Column D is as wide as the total in D1.
    QVERIFY(sheet["widths"].toObject()["D"].toDouble() >= 7);
}

void ExportTest::unwritableFolderIsReportedAndTheProgramGoesOn()
{
    // The documents folder cannot be made: a file has its name.
    QFile blocker(QDir(m_home->path()).filePath("Documents"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CReceiptBookDlg *main = openMainWindow();
    QTest::mouseClick(main->findChild<QPushButton *>("1050"), Qt::LeftButton);
    QCOMPARE(m_boxes->requests().size(), 1);
    // One message box carries the path under HOME, and the window stays up with both rows still
    // listed.
    QVERIFY(m_boxes->texts()[0].startsWith("无法写入表格文件：\n" + m_home->path()));
    QCOMPARE(m_boxes->requests()[0].caption, "注意");
    QVERIFY(m_opened.isEmpty());
    QVERIFY(main->isVisible());
    QCOMPARE(main->findChild<CSortListCtrl *>("1000")->listModel()->rowCount(), 2);
}

void ExportTest::workbookNobodyOpensIsReportedWithItsPath()
{
    m_openerAnswer = false;
    const QString path = exported(openMainWindow());
    QCOMPARE(m_boxes->texts(),
             QStringList{"表格已保存为：\n" + path + "\n但没有可以打开它的程序。"});
    QVERIFY(QFile::exists(path));
    // A second export in the same second gets a file of its own.
    exported(m_main.get());
    // The opener is called again, this time with a different file that exists.
    QCOMPARE(m_opened.size(), 2);
    QVERIFY(m_opened[1] != path);
    QVERIFY(QFile::exists(m_opened[1]));
}

void ExportTest::widthsCountCjkCharactersTwice()
{
    // textUnits counts each CJK character as two units and every other character as one. The date
    // is 19 characters. The heading's seven CJK characters give 14. The mixed text gives 7 plus 2
    // × 2 = 11.
    QCOMPARE(SheetExport::textUnits("2016-05-20 08:00:00"), 19);
    QCOMPARE(SheetExport::textUnits("缴款单位或个人"), 14);
    QCOMPARE(SheetExport::textUnits("O'Neil 押金"), 11);
    const QJsonObject sheet = readBack(exported(openMainWindow()));
    const QJsonObject widths = sheet["widths"].toObject();
    // Columns C and D must be at least as wide as the units of the date and of the payer heading.
    QVERIFY(widths["C"].toDouble() >= 19);
    QVERIFY(widths["D"].toDouble() >= 14);
    QVERIFY(widths["A"].toDouble() < widths["D"].toDouble());
}

QTEST_MAIN(ExportTest)
#include "tst_export.moc"
