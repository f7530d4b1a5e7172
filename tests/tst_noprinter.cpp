/*
 * Checks what the receipt book window does on a machine with no printer. Each test gets a fresh
 * program folder, a message box recorder and a shown window over two stored receipts with a
 * filled-in form. The test then drives a print path and compares the recorded box texts, the
 * stored rows and the form.
 */
#include "TestSupport.h"

#include "gui/desk/CReceiptBookDlg.h"
#include "gui/print/CMainFrame.h"
#include "gui/reports/CSortListCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// Exact box text expected each time printing finds no printer. Tests compare whole lists, so an
// extra or a missing box fails.
const QString NoPrinter =
    QStringLiteral("获取打印机失败，请确认打印机硬件及驱动程序是否已安装好！");

} // namespace

// Runs with no print service at all.
class NoPrinterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printSaysThereIsNoPrinter();
    void printAndSaveStillSaves();
    void eachSelectedRowSaysSo();
    void previewIsNotOpened();

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CReceiptBookDlg> m_window;
};

void NoPrinterTest::initTestCase()
{
    // Stops the run if any printer is installed, because then no later test would take a
    // no-printer path.
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
}

void NoPrinterTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // Two rows go in here, so the count of 2 and the new row's id of 3 checked later both rest on
    // this insert.
    m_folder->exec(
        "insert into NewReceipt (NO, Ndate, name, money, standby1) values"
        " ('1', '2016-05-20 08:00:00', 'a', 1, ''), ('2', '2016-05-20 08:00:00', 'b', 2, '')");
    m_folder->session().userName = "admin";
    m_window = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_window->show();
    m_window->findChild<QComboBox *>("1037")->setEditText("张三");
    m_window->findChild<QLineEdit *>("1023")->setText("12");
}

void NoPrinterTest::cleanup()
{
    // The window goes before the fixture whose session and settings it was built from.
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void NoPrinterTest::printSaysThereIsNoPrinter()
{
    chooseFromSaveMenu(m_window.get(), 'p');
    QCOMPARE(m_boxes->texts(), QStringList{NoPrinter});
    QCOMPARE(m_boxes->requests()[0].buttons, QMessageBox::Ok);
    // Still two rows and the same form text: this entry neither saved nor cleared anything.
    QCOMPARE(m_folder->rows("select count(*) from NewReceipt")[0][0], "2");
    QCOMPARE(m_window->findChild<QComboBox *>("1037")->currentText(), "张三");
}

void NoPrinterTest::printAndSaveStillSaves()
{
    chooseFromSaveMenu(m_window.get(), 'm');
    QCOMPARE(m_boxes->texts(), QStringList{NoPrinter});
    // The save went through despite the failed print: row 3 holds the typed name, and the form was
    // emptied.
    QCOMPARE(m_folder->rows("select name from NewReceipt where id = 3")[0][0], "张三");
    QCOMPARE(m_window->findChild<QComboBox *>("1037")->currentText(), "");
}

void NoPrinterTest::eachSelectedRowSaysSo()
{
    auto *list = m_window->findChild<CSortListCtrl *>("1000");
    list->selectAll();
    chooseFromRecordMenuByKeys(list, 'p');
    QCOMPARE(m_boxes->texts(), (QStringList{NoPrinter, NoPrinter}));
}

void NoPrinterTest::previewIsNotOpened()
{
    QTest::mouseClick(m_window->findChild<QPushButton *>("1065"), Qt::LeftButton);
    // Both boxes appear in this order, and afterwards no preview frame is among the top-level
    // windows.
    QCOMPARE(m_boxes->texts(), (QStringList{"GetPrinterDevice called failed\n", NoPrinter}));
    QVERIFY(m_window->isVisible());
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<CMainFrame *>(window));
}

QTEST_MAIN(NoPrinterTest)
#include "tst_noprinter.moc"
