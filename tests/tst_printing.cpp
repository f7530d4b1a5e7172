/*
 * Prints a sample receipt to PDF through ReceiptPrinter and checks its page size, text placement,
 * offsets, margins, seal and fonts. It then drives the seal, font, paper size and template dialogs
 * and checks what they write to the store, to FontSet.ini and to the live settings. init gives
 * each test a fresh ProgramFolderFixture with paper index 0 and a title stored, plus a
 * MessageBoxRecorder that answers and logs message boxes. cleanup clears the chooser hooks so one
 * test's fake choosers never reach the next. Positions are checked in PDF points, from design
 * coordinates on a 1920 by 1020 grid scaled to the page, and seal tests rasterize the PDF and look
 * for red pixels.
 */
#include "PdfSupport.h"
#include "TestSupport.h"

#include "core/drawing/ReceiptPrinter.h"
#include "core/receipts/AmountCapitals.h"
#include "gui/controls/Choosers.h"
#include "gui/print/CFontSetDlg.h"
#include "gui/print/CPaperSizeDlg.h"
#include "gui/print/CPrinterSelectDlg.h"
#include "gui/print/CSealDlg.h"
#include "gui/print/CTemplatePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// 72 points per inch divided by 25.4 mm per inch is about 2.835. Paper 0, at 241 mm, therefore
// gives about 683 points, the width the placement test checks.
constexpr double PointsPerMm = 72 / 25.4;

// Fixed values for the fields; tests look for these exact strings on the page, for example the
// amount printed as "￥:1234.50".
PrintTexts sampleTexts()
{
    PrintTexts t;
    t.date = "2016年05月20日";
    t.number = "0000042";
    t.payer = "张三";
    t.item = "物业管理费";
    t.method = "现金";
    t.amount = "1234.50";
    t.capitals = AmountToCapitals(1234.5);
    t.unit = "星光物业";
    t.payee = "刘会计";
    t.remark = "第四季度";
    return t;
}

Pdf::Page printToPdf(const SettingsStore &settings, const QString &path, bool printDate = true)
{
    // Always prints the same sample texts, so only the settings and the date flag differ between
    // calls.
    return Pdf::printReceiptToFile(path, settings, sampleTexts(), printDate);
}

// The centre of a design rectangle on a page of the given size, in points.
QPointF designCentre(const QSizeF &page, double left, double top, double right, double bottom)
{
    // Scales the rectangle's centre by page width over 1920 and page height over 1020. The title
    // cell from 170 to 1750 has its centre at 960, which is half the width: about 341.5 points on
    // a 683-point page.
    return {(left + right) / 2 / 1920 * page.width(), (top + bottom) / 2 / 1020 * page.height()};
}

void writeBmp(const QString &path, const QColor &colour, int size = 120)
{
    // A solid square of one colour, 120 pixels by default, saved as BMP.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "BMP"));
}

// The box of the red pixels of the first page rendered at 100 dpi.
QRect redArea(const QString &pdfPath, const QString &pngBase)
{
    QProcess::execute("pdftoppm", {"-r", "100", "-png", "-singlefile", pdfPath, pngBase});
    // If no PNG was produced the image is null, both loops are skipped and the area comes back
    // empty.
    const QImage image(pngBase + ".png");
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts only strong red with little green or blue, so black text and the blue or
            // green seals used by other tests are not counted.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

template <typename Dialog> QString titleOfDialogOpenedBy(QPushButton *button)
{
    QString title;
    // Queued before the click. Because click blocks inside the modal dialog's event loop, the
    // timer fires there, reads the title and rejects the dialog so that click returns. If the
    // active modal widget is not a Dialog, the title stays empty.
    QTimer::singleShot(0, [&title] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    // Blocks until the dialog closes, so the title captured by reference is already set when it is
    // returned.
    button->click();
    return title;
}

} // namespace

class PrintingTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyPaperIndexGivesItsPageSize_data();
    void everyPaperIndexGivesItsPageSize();
    void captionsAndValuesSitAtTheirDesignPlaces();
    void overprintPrintsValuesOnly();
    void offsetsMoveEverythingButTheSeal();
    void marginsShrinkTheReceipt();
    void unreadableSealPrintsNoSeal();
    void fontsFromTheFontFileReachThePage();

    void sealDialogShowsAndStoresTheSeal();
    void sealDialogRefusesWhatIsNoBitmap();
    void enterOnTheRealQuestionsReplacesNothing();
    void fontDialogSavesAndRestores();
    void fontChooserStartsFromThePrintFont_data();
    void fontChooserStartsFromThePrintFont();
    void fontChoiceLeftUnsavedChangesNothing();
    void paperSizeDialogStoresTheTexts();
    void templatePageStoresTheLayout();
    void templatePageLimitsTheBottomRemark();
    void templatePageOpensTheFourDialogs();

private:
    // Paths inside the fixture folder, which is new for each test function.
    QString file(const QString &name) const { return m_folder->filePath(name); }

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void PrintingTest::initTestCase()
{
    installFaceSubstitutions();
    // The offsets, seal positions and font point sizes expected below are worked out for 96 dots
    // per inch.
    QCOMPARE(ReceiptPrinter::screenDotsPerInch(), QSize(96, 96));
}

void PrintingTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // Every test starts from paper index 0 and a fixed title; the placement test finds that title
    // on the page.
    m_folder->storeUserSet("paperSet = ?, titleSet = ?", {0, "收款收据"});
}

void PrintingTest::cleanup()
{
    // Empty hooks restore the normal choosers. The recorder is dropped before the folder.
    Choosers::setFontHook({});
    Choosers::setFileHook({});
    m_boxes.reset();
    m_folder.reset();
}

void PrintingTest::everyPaperIndexGivesItsPageSize_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSizeF>("millimetres");
    // Sizes are in millimetres and are compared within one point after conversion by PointsPerMm.
    QTest::newRow("0") << 0 << QSizeF(241, 140);
    QTest::newRow("1 custom 192x105") << 1 << QSizeF(192, 109);
    QTest::newRow("2") << 2 << QSizeF(190, 140);
    QTest::newRow("3") << 3 << QSizeF(190, 93.3);
    QTest::newRow("4 A4") << 4 << QSizeF(210, 297);
    QTest::newRow("5 B5") << 5 << QSizeF(182, 257);
}

void PrintingTest::everyPaperIndexGivesItsPageSize()
{
    QFETCH(int, index);
    QFETCH(QSizeF, millimetres);
    m_folder->storeUserSet("paperSet = ?", {index});
    const Pdf::Page page = printToPdf(m_folder->settings(), file("paper.pdf"));
    QVERIFY(qAbs(page.size.width() - millimetres.width() * PointsPerMm) <= 1);
    QVERIFY(qAbs(page.size.height() - millimetres.height() * PointsPerMm) <= 1);
    // Each receipt must fit on a single page.
    QCOMPARE(Pdf::pageCount(file("paper.pdf")), 1);
}

void PrintingTest::captionsAndValuesSitAtTheirDesignPlaces()
{
    const Pdf::Page page = printToPdf(m_folder->settings(), file("receipt.pdf"));
    QVERIFY(qAbs(page.size.width() - 683) <= 1);
    // Design rectangles of the items that are centred in their cells, on the 1920 by 1020 grid.
    const struct {
        const char *text;
        double left, top, right, bottom;
    } centred[] = {
        {"收款收据", 170, 50, 1750, 180},   {"缴款单位或个人", 175, 330, 475, 445},
        {"人民币", 175, 565, 326, 662},     {"单位", 175, 788, 326, 867},
        {"现金", 1530, 450, 1730, 560},     {"刘会计", 885, 715, 1120, 940},
        {"第四季度", 1290, 715, 1730, 940}, {"星光物业", 330, 715, 720, 940},
    };
    for (const auto &expected : centred) {
        const Pdf::Word word = page.find(QString::fromUtf8(expected.text));
        QVERIFY2(!word.box.isEmpty(), expected.text);
        const QPointF centre =
            designCentre(page.size, expected.left, expected.top, expected.right, expected.bottom);
        // The tolerance is 3 points across and 4 points down.
        QVERIFY2(qAbs(word.box.center().x() - centre.x()) < 3, expected.text);
        QVERIFY2(qAbs(word.box.center().y() - centre.y()) < 4, expected.text);
    }
    // "收 款 方 式" comes back as four words; together they are centred in their cell.
    const QRectF method = page.find("收").box | page.find("式").box;
    // Only the horizontal centre of the spaced caption is checked.
    QVERIFY(qAbs(method.center().x() - designCentre(page.size, 1285, 445, 1530, 565).x()) < 3);
    // One design unit across, in points: 683 / 1920 is about 0.356.
    const double unitX = page.size.width() / 1920;
    // Values are left-aligned at their design x. For example, 480 units is about 170.75 points on
    // a 683-point page.
    QVERIFY(qAbs(page.find("张三").box.left() - 480 * unitX) < 2);
    QVERIFY(qAbs(page.find("物业管理费").box.left() - 480 * unitX) < 2);
    QVERIFY(qAbs(page.find("￥:1234.50").box.left() - 1485 * unitX) < 2);
    QVERIFY(qAbs(page.find(AmountToCapitals(1234.5)).box.left() - 330 * unitX) < 2);
    QVERIFY(qAbs(page.find("2016年05月20日").box.left() - 350 * unitX) < 2);
    const Pdf::Word number = page.find("No：0000042");
    // Right-aligned to 1730, less three blanks of half an em of the 10.5-point caption font.
    const double gap = 1730 * unitX - number.box.right();
    // Half an em of 10.5-point text is 5.25 points, so three blanks make about 15.75 points,
    // inside the 13 to 18 window.
    QVERIFY2(gap > 13 && gap < 18, qPrintable(QString::number(gap)));
}

void PrintingTest::overprintPrintsValuesOnly()
{
    // With style "1" the captions, the title, the number prefix, the currency sign, the date
    // caption and the remark caption must all be absent, while the values still print.
    m_folder->storeUserSet("printStyle = ?", {"1"});
    const Pdf::Page page = printToPdf(m_folder->settings(), file("overprint.pdf"));
    for (const char *absent : {"收款收据", "缴款单位或个人", "No：", "￥", "开票日期:", "备"})
        QVERIFY2(!page.contains(QString::fromUtf8(absent)), absent);
    QVERIFY(page.contains("1234.50"));
    QVERIFY(page.contains("张三"));
    QVERIFY(page.contains("2016年05月20日"));

    // printDate false drops only the date; the other values still print.
    const Pdf::Page withoutDate = printToPdf(m_folder->settings(), file("nodate.pdf"), false);
    QVERIFY(!withoutDate.contains("2016年05月20日"));
    QVERIFY(withoutDate.contains("张三"));
}

void PrintingTest::offsetsMoveEverythingButTheSeal()
{
    writeBmp(file("signet.bmp"), Qt::red);
    // Places the seal 70 by 70 screen pixels from the corner, and row6 turns it on. The seal
    // dialog test stores the same three columns.
    m_folder->storeTable2("row3 = ?, row4 = ?, row6 = ?", {"70", "70", "1"});
    const Pdf::Page before = printToPdf(m_folder->settings(), file("before.pdf"));
    const QRect sealBefore = redArea(file("before.pdf"), file("before"));
    // Offsets are in screen pixels; a negative x moves the content left.
    m_folder->storeUserSet("tableXSet = ?, tableYSet = ?", {"-10", "4"});
    const Pdf::Page after = printToPdf(m_folder->settings(), file("after.pdf"));
    const QRect sealAfter = redArea(file("after.pdf"), file("after"));

    // -10 and 4 screen pixels at 1200 dpi: 125 and 50 printer pixels, 7.5 and 3 points.
    for (const char *text : {"缴款单位或个人", "张三", "收款收据", "￥:1234.50"}) {
        const QRectF a = before.find(QString::fromUtf8(text)).box;
        const QRectF b = after.find(QString::fromUtf8(text)).box;
        QVERIFY2(qAbs(b.left() - a.left() + 7.5) < 0.2, text);
        QVERIFY2(qAbs(b.top() - a.top() - 3) < 0.2, text);
    }
    // 70 screen pixels from the corner at 100 dpi: 72.9 pixels; 120 pixels wide at 1200 dpi.
    QVERIFY(!sealBefore.isEmpty());
    // The seal's raster box must be identical, which shows the offsets do not apply to it.
    QCOMPARE(sealAfter, sealBefore);
    QVERIFY(qAbs(sealBefore.left() - 73) <= 1);
    // 120 pixels at 1200 dpi, rasterized at 100 dpi, are 120 × 100 / 1200 = 10 pixels wide.
    QVERIFY(qAbs(sealBefore.width() - 10) <= 1);
}

void PrintingTest::marginsShrinkTheReceipt()
{
    m_folder->storeUserSet("set1 = ?", {"20"}); // 250 printer pixels, 15 points, on each side
    const Pdf::Page page = printToPdf(m_folder->settings(), file("margin.pdf"));
    // The margin comes off both sides, 2 × 15 points. Design x is then scaled over this narrower
    // width and shifted right by 15.
    const double inner = page.size.width() - 30;
    const QRectF caption = page.find("缴款单位或个人").box;
    // 325 design units is the middle of the caption cell, from 175 to 475.
    QVERIFY(qAbs(caption.center().x() - (15 + 325.0 / 1920 * inner)) < 3);
    QVERIFY(qAbs(page.find("张三").box.left() - (15 + 480.0 / 1920 * inner)) < 2);
}

void PrintingTest::unreadableSealPrintsNoSeal()
{
    writeBmp(file("signet.bmp"), Qt::red);
    m_folder->storeTable2("row6 = ?", {"1"});
    printToPdf(m_folder->settings(), file("seal.pdf"));
    // A first print shows the red seal, so its absence later can only come from the unreadable
    // file.
    QVERIFY(!redArea(file("seal.pdf"), file("seal")).isEmpty());

    QFile notAPicture(file("signet.bmp"));
    // Truncate replaces the BMP in place with plain text.
    QVERIFY(notAPicture.open(QIODevice::WriteOnly | QIODevice::Truncate));
    notAPicture.write("not a bitmap");
    notAPicture.close();
    const Pdf::Page page = printToPdf(m_folder->settings(), file("noseal.pdf"));
    QVERIFY(page.contains("张三"));
    // Printing still succeeds and the text appears, but there is no seal.
    QVERIFY(redArea(file("noseal.pdf"), file("noseal")).isEmpty());
}

void PrintingTest::fontsFromTheFontFileReachThePage()
{
    printToPdf(m_folder->settings(), file("defaults.pdf"));
    // The three default families appear as embedded font names, which are written without blanks.
    QCOMPARE(Pdf::fonts(file("defaults.pdf")),
             (QStringList{"UKaiCN", "WenQuanYiZenHei", "UMingCN"}));

    QFile fontFile(file("FontSet.ini"));
    QVERIFY(fontFile.open(QIODevice::WriteOnly));
    // Only two lines: roles 0 and 1 take this family, and roles 2 and 3 fall back to their
    // defaults, so two families remain on the page.
    fontFile.write("-14,0,0,0,400,0,0,0,134,3,2,1,49,AR PL UMing CN\r\n"
                   "-24,0,0,0,400,0,0,0,134,3,2,1,49,AR PL UMing CN\r\n");
    fontFile.close();
    // Reads the rewritten file into the settings before the second print.
    m_folder->settings().loadFonts();
    printToPdf(m_folder->settings(), file("chosen.pdf"));
    QCOMPARE(Pdf::fonts(file("chosen.pdf")), (QStringList{"UMingCN", "UKaiCN"}));
}

void PrintingTest::sealDialogShowsAndStoresTheSeal()
{
    writeBmp(file("signet.bmp"), Qt::blue);
    // Seeds one table2 row, then sets row3, the x shown in field 1037, to 15.
    m_folder->exec("insert into table2 values ('1', '1', '0', '0', '0', '0', '0')");
    m_folder->storeTable2("row3 = ?", {"15"});
    CSealDlg dialog(m_folder->settings());
    // Preview size for the 120-pixel seal; after the 200-pixel import below it becomes 80 by 80.
    QCOMPARE(dialog.findChild<QLabel *>("1090")->size(), QSize(48, 48));
    auto *x = dialog.findChild<QLineEdit *>("1037");
    auto *y = dialog.findChild<QLineEdit *>("1038");
    QCOMPARE(x->text(), "15");
    QVERIFY(!x->isEnabled());
    // Ticking 1089 enables both position fields.
    dialog.findChild<QCheckBox *>("1089")->click();
    QVERIFY(x->isEnabled() && y->isEnabled());
    x->clear();
    // The minus sign and the letter are dropped as they are typed, leaving 57.
    QTest::keyClicks(x, "-5a7");
    QCOMPARE(x->text(), "57");
    y->setText("8");

    writeBmp(file("new.bmp"), Qt::green, 200);
    // Returns the new file only for the expected title and a filter that includes *.bmp, so a
    // wrong chooser call imports nothing.
    Choosers::setFileHook([this](const QString &title, const QString &filter) {
        return title == "导入印章图片" && filter.contains("*.bmp") ? file("new.bmp") : QString();
    });
    // Answers Yes to the overwrite question that is asked before the import.
    m_boxes->answerNext(QMessageBox::Yes);
    dialog.ImportSealPicture();
    QCOMPARE(m_boxes->requests().last().text, "导入后，原印章无法恢复，确定要执行此操作？");
    // The import overwrites signet.bmp with the chosen picture.
    QCOMPARE(QImage(file("signet.bmp")).size(), QSize(200, 200));
    QCOMPARE(dialog.findChild<QLabel *>("1090")->size(), QSize(80, 80));

    // Enter in a position saves; it never opens the file chooser.
    bool chooserOpened = false;
    // From here on, any call to the chooser is recorded.
    Choosers::setFileHook([&chooserOpened](const QString &, const QString &) {
        chooserOpened = true;
        return QString();
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    x->setFocus();
    // Return in a position field triggers save, not the import button.
    QTest::keyClick(x, Qt::Key_Return);
    QVERIFY(!chooserOpened);
    QCOMPARE(m_boxes->texts().last(), "保存成功！");
    // Stored as text in table2; row6 is 1 because the checkbox was clicked.
    QCOMPARE(m_folder->rows("select row3, row4, row6 from table2")[0],
             (QStringList{"57", "8", "1"}));
    QCOMPARE(m_folder->settings().values().sealX, 57);
    QVERIFY(m_folder->settings().values().printSeal);
}

void PrintingTest::enterOnTheRealQuestionsReplacesNothing()
{
    writeBmp(file("signet.bmp"), Qt::blue);
    writeBmp(file("new.bmp"), Qt::green, 200);
    Choosers::setFileHook([this](const QString &, const QString &) { return file("new.bmp"); });
    CSealDlg seal(m_folder->settings());
    // enterOnTheRealBox shows the real message box and presses Enter; the returned text shows
    // which question appeared.
    QCOMPARE(enterOnTheRealBox([&seal] { seal.findChild<QPushButton *>("1")->click(); }),
             "导入后，原印章无法恢复，确定要执行此操作？");
    // Enter did not confirm the question: the seal is still the original 120-pixel square.
    QCOMPARE(QImage(file("signet.bmp")).size(), QSize(120, 120));

    m_folder->settings().loadFonts();
    PrintFonts fonts = m_folder->settings().fonts();
    FontDescription changed = fonts.description(PrintFonts::Title);
    changed.height = -40;
    fonts.setDescription(PrintFonts::Title, changed);
    // The title height is set to -40 first, so a restore to the defaults would be visible.
    QVERIFY(m_folder->settings().setFonts(fonts));
    CFontSetDlg fontDialog(m_folder->settings());
    QCOMPARE(
        enterOnTheRealBox([&fontDialog] { fontDialog.findChild<QPushButton *>("1084")->click(); }),
        "此操作会将现有字体恢复到软件默认的字体，是否继续？");
    // Enter on the restore question keeps -40, so the defaults were not restored.
    QCOMPARE(m_folder->settings().fonts().description(PrintFonts::Title).height, -40);
}

void PrintingTest::sealDialogRefusesWhatIsNoBitmap()
{
    writeBmp(file("signet.bmp"), Qt::blue);
    QFile fake(file("fake.bmp"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // GIF header bytes in a file named .bmp, so the refusal must come from the content and not the
    // file extension.
    fake.write("GIF89a this is no bitmap");
    fake.close();
    CSealDlg dialog(m_folder->settings());
    Choosers::setFileHook([this](const QString &, const QString &) { return file("fake.bmp"); });
    // Yes to the overwrite question, so the import is refused by the bitmap check itself.
    m_boxes->answerNext(QMessageBox::Yes);
    dialog.ImportSealPicture();
    const MessageBoxes::Request &refusal = m_boxes->requests().last();
    QCOMPARE(refusal.text, "此图片不具备bmp位图属性，操作失败！");
    QCOMPARE(refusal.caption, "错误");
    QCOMPARE(refusal.icon, QMessageBox::Critical);
    QCOMPARE(QImage(file("signet.bmp")).size(), QSize(120, 120));

    // Answering No leaves the old seal in place even though the new file is a valid bitmap.
    m_boxes->answerNext(QMessageBox::No);
    writeBmp(file("other.bmp"), Qt::green, 60);
    Choosers::setFileHook([this](const QString &, const QString &) { return file("other.bmp"); });
    dialog.ImportSealPicture();
    QCOMPARE(QImage(file("signet.bmp")).size(), QSize(120, 120));

    QVERIFY(QFile::remove(m_folder->storePath()));
    // With the store file removed, save fails with the CannotOpen message, and the live sealX
    // stays at 70.
    dialog.save();
    QCOMPARE(m_boxes->texts().last(), CannotOpen);
    QCOMPARE(m_folder->settings().values().sealX, 70);
}

void PrintingTest::fontDialogSavesAndRestores()
{
    CFontSetDlg dialog(m_folder->settings());
    // The fake chooser returns a 20-pixel bold font, whatever font it is offered.
    Choosers::setFontHook([](const QFont &) {
        QFont chosen(QStringLiteral("AR PL UMing CN"));
        chosen.setPixelSize(20);
        chosen.setBold(true);
        return std::optional<QFont>(chosen);
    });
    // 1080 is the body button, the same one the data table below uses for body.
    dialog.findChild<QPushButton *>("1080")->click();
    dialog.save();
    QCOMPARE(m_boxes->requests().last().caption, "提示");
    QFile saved(file("FontSet.ini"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Pixel size 20 is saved as height -20 and bold as weight 700; body is the first line.
    QVERIFY(saved.readAll().startsWith("-20,0,0,0,700,0,0,0,134,3,2,1,49,AR PL UMing CN\r\n"));
    QCOMPARE(m_folder->settings().fonts().font(PrintFonts::Body).family(), "AR PL UMing CN");
    QCOMPARE(PrintFonts::LoadPrintFonts(m_folder->path()).description(PrintFonts::Body).faceName,
             "AR PL UMing CN");

    m_boxes->answerNext(QMessageBox::No);
    // Answering No keeps the chosen face; answering Yes then restores both the file and the
    // settings.
    dialog.RestoreDefaultFonts();
    QCOMPARE(m_folder->settings().fonts().font(PrintFonts::Body).family(), "AR PL UMing CN");
    m_boxes->answerNext(QMessageBox::Yes);
    dialog.RestoreDefaultFonts();
    QCOMPARE(m_boxes->texts().last(), "恢复成功！");
    // -24 is the default title height.
    QCOMPARE(m_folder->settings().fonts().description(PrintFonts::Title).height, -24);
    const PrintFonts restored = PrintFonts::LoadPrintFonts(m_folder->path());
    for (int role = 0; role < PrintFonts::RoleCount; ++role)
        QCOMPARE(restored.description(PrintFonts::Role(role)),
                 PrintFonts::defaultDescription(PrintFonts::Role(role)));
}

void PrintingTest::fontChooserStartsFromThePrintFont_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    // Each row gives a button name, the family expected after substitution, and that role's
    // default pixel size.
    QTest::newRow("body 楷体") << "1080"
                               << "AR PL UKai CN" << 14;
    QTest::newRow("title 黑体") << "1079"
                                << "WenQuanYi Zen Hei" << 24;
    QTest::newRow("captions 宋体") << "1082"
                                   << "AR PL UMing CN" << 14;
}

void PrintingTest::fontChooserStartsFromThePrintFont()
{
    QFETCH(QString, button);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    m_folder->settings().loadFonts();
    const QByteArray before = fileBytes(file("FontSet.ini"));
    CFontSetDlg dialog(m_folder->settings());
    dialog.show();
    QFont offered;
    {
        // The system's own chooser, answered with OK and no change.
        NextModalWindow chooser(
            [&offered](QWidget *window) {
                if (auto *fontDialog = qobject_cast<QFontDialog *>(window))
                    offered = fontDialog->currentFont();
                QTest::keyClick(window, Qt::Key_Return);
            },
            &dialog);
        dialog.findChild<QPushButton *>(button)->click();
    }
    QCOMPARE(offered.family(), family);
    const int dotsPerInch = ReceiptPrinter::screenDotsPerInch().height();
    // Pixels are converted to points at the screen dpi. At 96 dpi, 14 px is 10.5, which rounds to
    // 11, and 24 px is 18.
    QCOMPARE(offered.pointSize(), qRound(pixels * 72.0 / dotsPerInch));
    dialog.save();
    // Accepting the offered font unchanged must not alter the file, so converting back from points
    // keeps the stored height.
    QCOMPARE(fileBytes(file("FontSet.ini")), before);
}

void PrintingTest::fontChoiceLeftUnsavedChangesNothing()
{
    // Creates the default file so there is content to compare against.
    PrintFonts::LoadPrintFonts(m_folder->path());
    const QByteArray content = fileBytes(file("FontSet.ini"));
    {
        CFontSetDlg dialog(m_folder->settings());
        Choosers::setFontHook([](const QFont &) { return std::optional<QFont>(QFont("Serif")); });
        // A title font is chosen through the fake hook, then 1083 is clicked and the dialog is
        // destroyed without a save.
        dialog.findChild<QPushButton *>("1079")->click();
        dialog.findChild<QPushButton *>("1083")->click();
    }
    QCOMPARE(fileBytes(file("FontSet.ini")), content);
    // Neither the file nor the loaded title face has changed.
    QCOMPARE(m_folder->settings().fonts().description(PrintFonts::Title).faceName, "黑体");
}

void PrintingTest::paperSizeDialogStoresTheTexts()
{
    CPaperSizeDlg dialog(m_folder->settings());
    // The custom paper starts at 192 by 105 mm.
    QCOMPARE(dialog.findChild<QLineEdit *>("1037")->text(), "192");
    QCOMPARE(dialog.findChild<QLineEdit *>("1038")->text(), "105");
    dialog.findChild<QLineEdit *>("1037")->setText("241");
    // A height with letters in it is stored as typed.
    dialog.findChild<QLineEdit *>("1038")->setText("9x3");
    dialog.save();
    QCOMPARE(m_boxes->requests().last().caption, "恭喜");
    QCOMPARE(m_folder->rows("select paperXSet, paperYSet from USER_SET")[0],
             (QStringList{"241", "9x3"}));
    QCOMPARE(m_folder->settings().values().paperWidthMm, 241);
    // The numeric value takes the leading digits of "9x3", giving 9.
    QCOMPARE(m_folder->settings().values().paperHeightMm, 9);
    // The letters of the labels move between the fields.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Alt with a label's letter moves focus to that label's field.
    QTest::keyClick(&dialog, Qt::Key_H, Qt::AltModifier);
    QVERIFY(dialog.findChild<QLineEdit *>("1038")->hasFocus());
    QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
    QVERIFY(dialog.findChild<QLineEdit *>("1037")->hasFocus());
    QCOMPARE(dialog.findChild<QLineEdit *>("1037")->text(), "241");
}

void PrintingTest::templatePageStoresTheLayout()
{
    // With paper index 6, combo 1002 must be hidden.
    m_folder->exec("update USER_SET set titleSet = '旧标题', TremarkSet = '底部', paperSet = 6");
    m_folder->storeUserSet("tableXSet = ?", {"-3"});
    CTemplatePage page(m_folder->settings());
    QCOMPARE(page.findChild<QLineEdit *>("1037")->text(), "旧标题");
    QCOMPARE(page.findChild<QLineEdit *>("1004")->text(), "-3");
    QVERIFY(!page.findChild<QComboBox *>("1002")->isVisibleTo(&page));
    // The apostrophe checks that the title is stored verbatim.
    page.findChild<QLineEdit *>("1037")->setText("O'Neil 收据");
    page.findChild<QCheckBox *>("1067")->setChecked(true);
    page.findChild<QLineEdit *>("1004")->setText("-10");
    // A Y offset that is not a number is stored as text and read back as 0.
    page.findChild<QLineEdit *>("1003")->setText("abc");
    page.findChild<QLineEdit *>("1006")->setText("5");
    page.save();
    QCOMPARE(m_boxes->requests().last().caption, "恭喜");
    QCOMPARE(m_folder->rows("select titleSet, TremarkSet, paperSet, tableXSet, tableYSet,"
                            " printStyle, set1, set2 from USER_SET")[0],
             (QStringList{"O'Neil 收据", "底部", "6", "-10", "abc", "1", "5", "0"}));
    const StoredSettings &s = m_folder->settings().values();
    QCOMPARE((QList<int>{s.offsetX, s.offsetY, s.marginX, s.marginY, s.printStyle}),
             (QList<int>{-10, 0, 5, 0, 1}));
    QCOMPARE(s.title, "O'Neil 收据");
}

void PrintingTest::templatePageLimitsTheBottomRemark()
{
    // 128 characters, one over the limit.
    m_folder->exec("update USER_SET set TremarkSet = ?", {QString(128, QChar(u'字'))});
    CTemplatePage page(m_folder->settings());
    page.save();
    QCOMPARE(m_boxes->texts().last(), "收据最下方的备注不可多于127个字！");
    QCOMPARE(m_boxes->requests().last().caption, "注意");
    // 129 characters in all, which is also refused.
    m_folder->exec("update USER_SET set TremarkSet = ?", {QString(127, QChar(u'字')) + "ab"});
    CTemplatePage shorter(m_folder->settings());
    shorter.save();
    QCOMPARE(m_boxes->texts().last(), "收据最下方的备注不可多于127个字！");
    // Exactly 127 characters is accepted.
    m_folder->exec("update USER_SET set TremarkSet = ?", {QString(127, QChar(u'字'))});
    CTemplatePage fits(m_folder->settings());
    fits.save();
    QCOMPARE(m_boxes->texts().last(), "保存成功！");
}

void PrintingTest::templatePageOpensTheFourDialogs()
{
    CTemplatePage page(m_folder->settings());
    // Each button opens a modal dialog of the given class, and its window title shows which one
    // opened.
    QCOMPARE(titleOfDialogOpenedBy<CFontSetDlg>(page.findChild<QPushButton *>("1071")),
             "设置打印字体");
    QCOMPARE(titleOfDialogOpenedBy<CSealDlg>(page.findChild<QPushButton *>("1072")),
             "设置打印图标");
    QCOMPARE(titleOfDialogOpenedBy<CPaperSizeDlg>(page.findChild<QPushButton *>("1066")),
             "自定义纸张大小");
    QCOMPARE(titleOfDialogOpenedBy<CPrinterSelectDlg>(page.findChild<QPushButton *>("1069")),
             "选择打印机设备");
}

QTEST_MAIN(PrintingTest)
#include "tst_printing.moc"
