/*
 * Exercises receipt PDF export from the ledger's record menu, from the preview frame and from the
 * calibration page. init stores three receipts and installs save and open hooks. Each suggested
 * save name and each opened path is recorded, and the file goes to m_answer inside a per-test
 * temporary folder; an empty answer acts as a cancel. Written files are read back through
 * Pdf::pages and the poppler tools pdfinfo, pdffonts and pdftoppm to check text, page size, title,
 * fonts and pixel positions. cleanup clears the hooks before the objects their lambdas capture are
 * destroyed.
 */
#include "PdfSupport.h"
#include "TestSupport.h"

#include "core/drawing/CalibrationPage.h"
#include "core/drawing/ReceiptPdf.h"
#include "core/receipts/Ledger.h"
#include "gui/controls/Choosers.h"
#include "gui/controls/DesktopFiles.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/print/CMainFrame.h"
#include "gui/print/CTemplatePage.h"
#include "gui/reports/CSortListCtrl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// About 2.835 points per millimetre, so a 241 mm page is about 683.1 points wide.
constexpr double PointsPerMm = 72 / 25.4;

// The left edge of the calibration page's blue value boxes, in pixels of a 100 dpi raster.
int leftmostBlue(const QString &pdfPath, const QString &pngBase)
{
    // pdftoppm with -singlefile writes exactly pngBase + ".png", which is then loaded.
    QProcess::execute("pdftoppm", {"-r", "100", "-png", "-singlefile", pdfPath, pngBase});
    const QImage image(pngBase + ".png");
    // Starts at the full width and shrinks, so each row only scans left of the best hit so far.
    // With no bluish pixel the width itself is returned.
    int left = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < left; ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts only when strongly blue and weak in red and green; for example, blue
            // 200, red 10, green 10 qualifies.
            if (c.blue() > 150 && c.red() < 80 && c.green() < 80)
                left = x;
        }
    }
    return left;
}

QString pdfTitle(const QString &pdfPath)
{
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {pdfPath});
    pdfinfo.waitForFinished();
    for (const QString &line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("Title:"))
            return line.mid(6).trimmed();
    }
    return QString();
}

// Right-click on the first selected row of the ledger and "导出PDF文件(&F)...", the record
// menu's last entry.
void exportRowsThroughTheRecordMenu(CReceiptBookDlg *main)
{
    auto *list = main->findChild<CSortListCtrl *>("1000");
    const QList<int> selected = list->selectedRowIndexes();
    // Opens the menu on the first selected row, or on row 0 when nothing is selected.
    QVERIFY(chooseFromRecordMenu(list, selected.isEmpty() ? 0 : selected.first(), 'f'));
}

} // namespace

class PdfTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void selectedRowsMakeOnePdfInListOrder();
    void recordMenuEntryComesLastAndNeedsASelection();
    void previewExportsTheFormAtThePaperSize_data();
    void previewExportsTheFormAtThePaperSize();
    void typedAmountReadsTheSameOnThePageAndInTheLedger();
    void titleSavedInTheSettingsWindowIsTheNextPagesTitle();
    void unwritableTargetLeavesNothing();
    void oneRowIsNamedAsItsReceiptAndOpened();
    void cancelledPdfLeavesNoFile();
    void previewIsWorkedFromTheKeyboard_data();
    void previewIsWorkedFromTheKeyboard();
    void calibrationBoxesFollowTheSavedOffset();
    void calibrationGridLabelsStandTenMillimetresApart();
    void progressStaysAwayWhileTheClerkReadsTheMessage();

private:
    CReceiptBookDlg *openMainWindow();
    QString file(const QString &name) const { return QDir(m_out->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CReceiptBookDlg> m_main;
    // Every save prompt as "title|suggested path", in order. Tests compare its length to count
    // prompts.
    QStringList m_suggested;
    // Path the save hook returns; cleared, it makes the export behave as cancelled.
    QString m_answer;
    QStringList m_opened;
    // What the open hook reports; false exercises the path where no program can open the file.
    bool m_viewer = true;
};

void PdfTest::initTestCase()
{
    installFaceSubstitutions();
}

void PdfTest::init()
{
    m_out = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // Fixes the page title and paper setting 0, which the title and the 241 mm width checks below
    // rely on.
    m_folder->exec("update USER_SET set titleSet = '收款收据', paperSet = 0");
    const QString insert = "insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money,"
                           " company, Naccountant, remark, standby1)"
                           " values (?, '2016-05-20 08:00:00', ?, '房租', '现金', ?, '甲公司',"
                           " '李四', '', ?)";
    m_folder->exec(insert, {"0000007", "张三", 1234.5, ""});
    // The only row stored with standby1 '0'; expected[] shows its page as the one carrying the
    // void stamp.
    m_folder->exec(insert, {"0000008", "Anna", 35, "0"});
    m_folder->exec(insert, {"0000009", "王五", 88, ""});
    m_suggested.clear();
    m_opened.clear();
    m_viewer = true;
    DesktopFiles::setOpener([this](const QUrl &file) {
        m_opened << file.toLocalFile();
        return m_viewer;
    });
    m_answer = file("out.pdf");
    Choosers::setSaveHook([this](const QString &title, const QString &suggested) {
        m_suggested << title + "|" + suggested;
        return m_answer;
    });
}

void PdfTest::cleanup()
{
    // Hooks are cleared first because their lambdas capture this test object.
    Choosers::setSaveHook({});
    DesktopFiles::setOpener({});
    m_main.reset();
    m_boxes.reset();
    m_folder.reset();
}

CReceiptBookDlg *PdfTest::openMainWindow()
{
    // Name and rights must be in the session before the window is built from it.
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = QStringLiteral("管理员");
    m_main = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_main->show();
    return m_main.get();
}

void PdfTest::selectedRowsMakeOnePdfInListOrder()
{
    CReceiptBookDlg *main = openMainWindow();
    auto *list = main->findChild<CSortListCtrl *>("1000");
    // Sorted by payer in GBK order: Anna (voided), 王五, 张三.
    list->listModel()->sortByColumn(Ledger::Payer);
    list->selectAll();
    exportRowsThroughTheRecordMenu(main);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name joins the first and last receipt numbers in list order, not in number
    // order, under the Documents folder.
    QCOMPARE(m_suggested,
             QStringList{"导出PDF文件|" + QDir(documents).filePath("收据0000008-0000007.pdf")});
    const QList<Pdf::Page> pages = Pdf::pages(m_answer);
    QCOMPARE(pages.size(), 3);
    const struct {
        const char *number;
        const char *payer;
        const char *capitals;
        bool voided;
    } expected[] = {{"No：0000008", "Anna", "叁拾伍元整", true},
                    {"No：0000009", "王五", "捌拾捌元整", false},
                    {"No：0000007", "张三", "壹仟贰佰叁拾肆元伍角", false}};
    for (int page = 0; page < 3; ++page) {
        const auto &e = expected[page];
        for (const char *word : {e.number, e.payer, e.capitals})
            QVERIFY2(pages[page].contains(QString::fromUtf8(word)), word);
        QCOMPARE(pages[page].contains(ReceiptPdf::VoidStamp), e.voided);
        // Width within one point of 241 mm, the size for paper setting 0.
        QVERIFY(qAbs(pages[page].size.width() - 241 * PointsPerMm) < 1);
    }
    // The PDF title is the stored title plus the same number range.
    QCOMPARE(pdfTitle(m_answer), "收款收据 0000008-0000007");
    QProcess pdffonts;
    pdffonts.start("pdffonts", {m_answer});
    pdffonts.waitForFinished();
    const QStringList fontLines =
        QString::fromUtf8(pdffonts.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fontLines.isEmpty());
    for (const QString &line : fontLines)
        QVERIFY2(line.contains(" yes yes ") || line.contains(" yes no "), qPrintable(line));
    QVERIFY(m_boxes->requests().isEmpty());
}

void PdfTest::recordMenuEntryComesLastAndNeedsASelection()
{
    CReceiptBookDlg *main = openMainWindow();
    auto *list = main->findChild<CSortListCtrl *>("1000");
    QList<bool> enabled;
    QStringList lastTwo;
    const auto openMenu = [&] {
        // The zero-delay timer fires inside the popup's own event loop, once the menu opened by
        // Shift+F10 is the active popup. If no popup appears, nothing is appended, and the
        // comparison below fails.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            const QList<QAction *> actions = menu->actions();
            // Records whether the entry before last is a separator and the last entry's text; only
            // the second opening's values survive.
            lastTwo = {actions[actions.size() - 2]->isSeparator() ? "separator" : "entry",
                       actions.last()->text()};
            enabled << actions.last()->isEnabled();
            menu->close();
        });
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    };
    list->clearSelection();
    openMenu();
    list->selectOnly(1);
    openMenu();
    QCOMPARE(enabled, (QList<bool>{false, true}));
    QCOMPARE(lastTwo, (QStringList{"separator", "导出PDF文件(&F)..."}));
}

void PdfTest::previewExportsTheFormAtThePaperSize_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QSizeF>("millimetres");
    // Each row pairs a stored paper setting with the page size in millimetres expected in the PDF.
    QTest::newRow("241 x 140") << 0 << QSizeF(241, 140);
    QTest::newRow("A4") << 4 << QSizeF(210, 297);
    QTest::newRow("B5") << 5 << QSizeF(182, 257);
}

void PdfTest::previewExportsTheFormAtThePaperSize()
{
    QFETCH(int, paper);
    QFETCH(QSizeF, millimetres);
    CReceiptBookDlg *main = openMainWindow();
    // Stored before the preview opens, so the preview is built with this paper.
    m_folder->storeUserSet("paperSet = ?", {paper});
    QTest::mouseClick(main->findChild<QPushButton *>("1065"), Qt::LeftButton);
    CMainFrame *frame = shownPreview();
    QVERIFY(frame);
    frame->findChild<QAction *>("exportPdf")->trigger();
    frame->close();
    QCOMPARE(m_suggested.size(), 1);
    QVERIFY(m_suggested[0].endsWith("/收据0000001.pdf"));
    const QList<Pdf::Page> pages = Pdf::pages(m_answer);
    QCOMPARE(pages.size(), 1);
    // Width and height are each checked within one point of the millimetre size times PointsPerMm.
    QVERIFY(qAbs(pages[0].size.width() - millimetres.width() * PointsPerMm) < 1);
    QVERIFY(qAbs(pages[0].size.height() - millimetres.height() * PointsPerMm) < 1);
    QVERIFY(pages[0].contains("No：0000001"));
    QVERIFY(!pages[0].contains(ReceiptPdf::VoidStamp));
    QCOMPARE(pdfTitle(m_answer), "收款收据 0000001");
}

// "12.5" as typed prints, is listed right after saving, and is listed after the next fill as
// the same "12.50".
void PdfTest::typedAmountReadsTheSameOnThePageAndInTheLedger()
{
    CReceiptBookDlg *main = openMainWindow();
    typeInto(main->findChild<QComboBox *>("1037")->lineEdit(), "新客户");
    auto *amount = main->findChild<QLineEdit *>("1023");
    // Selecting first makes the typed text replace what the field already held.
    amount->selectAll();
    typeInto(amount, "12.5");
    QTest::mouseClick(main->findChild<QPushButton *>("1065"), Qt::LeftButton);
    CMainFrame *frame = shownPreview();
    QVERIFY(frame);
    frame->findChild<QAction *>("exportPdf")->trigger();
    frame->close();
    // The typed 12.5 appears on the page with two decimals.
    QVERIFY(Pdf::pages(m_answer).value(0).contains("￥:12.50"));

    chooseFromSaveMenu(main, 's');
    auto *list = main->findChild<CSortListCtrl *>("1000");
    const auto amountOf = [list](const QString &payer) {
        const QStringList payers = columnTexts(*list->listModel(), Ledger::Payer);
        // Finds the payer's row by its text in the payer column and reads the amount column of
        // that row.
        return list->listModel()->text(int(payers.indexOf(payer)), Ledger::Amount);
    };
    QCOMPARE(amountOf("新客户"), "12.50");
    auto *range = main->findChild<QComboBox *>("1015");
    range->setFocus();
    // Changing the range reloads the list, so the second check reads the amount back from storage,
    // not from the row just added.
    QTest::keyClick(range, Qt::Key_Down); // the latest 20 receipts, read again
    QCOMPARE(range->currentIndex(), int(Ledger::Latest20));
    QCOMPARE(amountOf("新客户"), "12.50");
}

void PdfTest::titleSavedInTheSettingsWindowIsTheNextPagesTitle()
{
    CReceiptBookDlg *main = openMainWindow();
    {
        // The callback handles the modal settings window that the click below opens. The block
        // limits this helper's lifetime to that one click.
        const NextModalWindow settings([this](QWidget *dialog) {
            auto *title = dialog->findChild<QLineEdit *>("1037");
            title->selectAll();
            typeInto(title, "新的收据");
            QTest::mouseClick(dialog->findChild<QPushButton *>("6"), Qt::LeftButton);
            // The save inside the settings window must report success before the window is closed.
            QCOMPARE(m_boxes->texts().last(), "保存成功！");
            dialog->close();
        });
        QTest::mouseClick(main->findChild<QPushButton *>("9"), Qt::LeftButton);
    }
    QTest::mouseClick(main->findChild<QPushButton *>("1065"), Qt::LeftButton);
    CMainFrame *frame = shownPreview();
    QVERIFY(frame);
    frame->findChild<QAction *>("exportPdf")->trigger();
    frame->close();
    const Pdf::Page page = Pdf::pages(m_answer).value(0);
    QVERIFY(page.contains("新的收据"));
    QCOMPARE(pdfTitle(m_answer), "新的收据 0000001");
}

void PdfTest::oneRowIsNamedAsItsReceiptAndOpened()
{
    CReceiptBookDlg *main = openMainWindow();
    // Row 1 in the unsorted list is receipt 0000008, as the suggested name shows.
    main->findChild<CSortListCtrl *>("1000")->selectOnly(1);
    exportRowsThroughTheRecordMenu(main);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(m_suggested,
             QStringList{"导出PDF文件|" + QDir(documents).filePath("收据0000008.pdf")});
    QCOMPARE(pdfTitle(m_answer), "收款收据 0000008");
    // With a viewer, the written file is handed to the opener and no box is shown.
    QCOMPARE(m_opened, QStringList{m_answer});
    QVERIFY(m_boxes->requests().isEmpty());
    // Without a viewer the clerk is told where the file is.
    m_viewer = false;
    exportRowsThroughTheRecordMenu(main);
    QCOMPARE(m_boxes->texts(),
             QStringList{"PDF文件已保存为：\n" + m_answer + "\n但没有可以打开它的程序。"});
}

void PdfTest::cancelledPdfLeavesNoFile()
{
    // Adds 300 rows numbered from 100 + i with seven digits: i = 1 gives 0000101, i = 300 gives
    // 0000400. All 303 rows are then selected.
    m_folder->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300)"
                   " insert into NewReceipt (NO, Ndate, name, money, standby1)"
                   " select printf('%07d', 100 + i), '2016-05-20 08:00:00', '张三', i, '' from n");
    CReceiptBookDlg *main = openMainWindow();
    main->findChild<CSortListCtrl *>("1000")->selectAll();
    // Cancels the progress dialog of the export started below; exactly one cancel is expected.
    ProgressCanceller canceller;
    exportRowsThroughTheRecordMenu(main);
    QCOMPARE(canceller.cancelled(), 1);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_boxes->requests().isEmpty());
    // After cancelling, the output folder holds no file at all, not even a partial one.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files), QStringList());
}

void PdfTest::previewIsWorkedFromTheKeyboard_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("files");
    QTest::addColumn<QStringList>("boxes");
    // Each row gives the keys typed in the preview, the expected number of save prompts, and the
    // expected box texts.
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape) << 0 << QStringList();
    QTest::newRow("Alt+C") << QKeySequence(Qt::ALT | Qt::Key_C) << 0 << QStringList();
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W) << 0 << QStringList();
    // Alt+D makes one save prompt; Escape then closes the frame.
    QTest::newRow("Alt+D, then Escape")
        << QKeySequence(QKeyCombination(Qt::ALT, Qt::Key_D), QKeyCombination(Qt::Key_Escape)) << 1
        << QStringList();
    QTest::newRow("Ctrl+P") << QKeySequence(Qt::CTRL | Qt::Key_P) << 0
                            << QStringList{"请使用主窗口上的“打印并保存”按钮进行打印！"};
}

void PdfTest::previewIsWorkedFromTheKeyboard()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, files);
    QFETCH(QStringList, boxes);
    CReceiptBookDlg *main = openMainWindow();
    QTest::mouseClick(main->findChild<QPushButton *>("1065"), Qt::LeftButton);
    // QPointer turns null once the frame is deleted, which QTRY_VERIFY below waits for.
    QPointer<CMainFrame> frame = shownPreview();
    QVERIFY(frame);
    QVERIFY(QTest::qWaitForWindowActive(frame));
    // Each key combination goes to the focused widget, or to the frame if nothing has focus.
    for (int i = 0; i < keys.count(); ++i)
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget()
                                                       : static_cast<QWidget *>(frame),
                           QKeySequence(keys[i]));
    QTRY_VERIFY(!frame);
    QVERIFY(main->isVisible());
    QCOMPARE(m_suggested.size(), files);
    QCOMPARE(m_boxes->texts(), boxes);
}

void PdfTest::unwritableTargetLeavesNothing()
{
    CReceiptBookDlg *main = openMainWindow();
    // Points into a folder that does not exist, so writing must fail.
    m_answer = file("no such folder/out.pdf");
    main->findChild<CSortListCtrl *>("1000")->selectOnly(0);
    exportRowsThroughTheRecordMenu(main);
    QCOMPARE(m_boxes->texts(), QStringList{"无法写入PDF文件：\n" + m_answer});
    // Nothing at all is left in the output folder, neither the file nor the missing folder.
    QVERIFY(QDir(m_out->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // Cancelled: nothing is written and nothing said.
    m_answer.clear();
    exportRowsThroughTheRecordMenu(main);
    // Still only the one box from the failed write: cancelling shows nothing.
    QCOMPARE(m_boxes->requests().size(), 1);
}

void PdfTest::calibrationBoxesFollowTheSavedOffset()
{
    // The settings page is built on its own, without the main window.
    CTemplatePage page(m_folder->settings());
    // The offset is stored before each click, so each PDF is drawn with the offset current at that
    // moment.
    m_folder->storeUserSet("tableXSet = ?", {"0"});
    m_answer = file("at0.pdf");
    page.findChild<QPushButton *>("calibrationPdf")->click();
    m_folder->storeUserSet("tableXSet = ?", {"10"});
    m_answer = file("at10.pdf");
    page.findChild<QPushButton *>("calibrationPdf")->click();
    QCOMPARE(Pdf::pageCount(file("at10.pdf")), 1);
    // 10 screen pixels are 10/96 inch: 10.4 pixels of the 100 dpi raster.
    const int shift =
        leftmostBlue(file("at10.pdf"), file("at10")) - leftmostBlue(file("at0.pdf"), file("at0"));
    // A shift of 9 to 11 raster pixels passes.
    QVERIFY2(qAbs(shift - 10) <= 1, qPrintable(QString::number(shift)));
    const Pdf::Page words = Pdf::pages(file("at10.pdf")).value(0);
    QVERIFY(words.contains("缴款单位或个人"));
    QVERIFY(words.contains(CalibrationPage::Direction));
    QCOMPARE(pdfTitle(file("at10.pdf")), CalibrationPage::Title);
}

void PdfTest::calibrationGridLabelsStandTenMillimetresApart()
{
    // Writes the calibration page directly, not through any window.
    QVERIFY(ReceiptPdf::writeCalibrationPage(file("grid.pdf"), m_folder->settings()));
    const Pdf::Page page = Pdf::pages(file("grid.pdf")).value(0);
    // The first labels along the top edge: 10 and 20 mm from the left.
    const QRectF ten = page.find("10").box;
    const QRectF twenty = page.find("20").box;
    QVERIFY(ten.isValid() && twenty.isValid());
    // Label boxes 10 and 20 must start 10 mm apart, about 28.35 points, within half a point.
    QVERIFY2(qAbs(twenty.left() - ten.left() - 10 * PointsPerMm) < 0.5,
             qPrintable(QString::number(twenty.left() - ten.left())));
}

// The PDF is written in a moment, then the message says where it went; the clerk reads it for a
// while. The progress window of the finished work must not come up over the message and take
// its keys.
void PdfTest::progressStaysAwayWhileTheClerkReadsTheMessage()
{
    m_viewer = false; // "… 但没有可以打开它的程序。"
    CReceiptBookDlg *main = openMainWindow();
    QStringList progressShownMeanwhile;
    // Each message is held open for 4.5 seconds, during which any visible progress dialog is
    // noted. setHook returns the previous hook, so it can be put back below.
    const MessageBoxes::Hook recorder = MessageBoxes::setHook([&](const MessageBoxes::Request &) {
        QTest::qWait(4500);
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QProgressDialog *>(window) && window->isVisible())
                progressShownMeanwhile << window->windowTitle();
        }
        return QMessageBox::Ok;
    });
    // "校准页导出PDF" on the print settings page, the settings window's first.
    inSettingsWindow(main, 0, [](QWidget *window) { pressAlt(window, Qt::Key_U); });
    MessageBoxes::setHook(recorder);
    // m_answer still holds the out.pdf set by init, so the calibration PDF must have been written
    // there.
    QVERIFY(QFile::exists(m_answer));
    QCOMPARE(progressShownMeanwhile, QStringList());
}

QTEST_MAIN(PdfTest)
#include "tst_pdf.moc"
