#include "PdfSupport.h"
#include "TestSupport.h"

#include "core/drawing/FormFit.h"
#include "core/drawing/ReceiptPrinter.h"
#include "core/settings/FormPicture.h"
#include "gui/controls/Choosers.h"
#include "gui/controls/DesktopFiles.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/print/CMainFrame.h"
#include "gui/print/CTemplatePage.h"
#include "gui/print/FormMarkView.h"
#include "gui/reports/CSortListCtrl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <memory>

namespace
{

constexpr double MmPerInch = 25.4;
// Fewer inked pixels than this without a counterpart: the same receipt.
constexpr int MatchingInk = 100;
const QString Payer = QStringLiteral("张三");

// A scan of a blank form at 300 dpi on a small custom paper: the scan starts 5 mm left of and
// 3 mm above the printable area, has two crosses to align by, and a red box where the payer
// prints. Lightened under the preview, the red turns pink, a colour nothing else on the page has.
struct ScannedForm {
    static constexpr int Dpi = 300;
    const QPointF scanOriginMm{-5, -3};
    const QPointF cross1{150, 150};
    const QPointF cross2{1400, 800};
    QImage image;

    QPointF toPaperMm(const QPointF &pixel) const { return pixel * MmPerInch / Dpi + scanOriginMm; }
    QPointF toPixel(const QPointF &mm) const { return (mm - scanOriginMm) * Dpi / MmPerInch; }
    FormMarks marks() const { return {cross1, cross2, toPaperMm(cross1), toPaperMm(cross2)}; }
};

// Types the left-right print offset over what the page's field holds, as a clerk does.
void typeOffset(QWidget *page, const QString &offset)
{
    auto *field = page->findChild<QLineEdit *>("1004");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, offset);
}

// Pink: the picture's red box as the preview lightens it.
bool isPink(QRgb pixel)
{
    return qRed(pixel) > 220 && qGreen(pixel) > 110 && qGreen(pixel) < 200 &&
           qAbs(qGreen(pixel) - qBlue(pixel)) < 25;
}

// Red of any shade, lightened or not.
bool isReddish(QRgb pixel)
{
    return qRed(pixel) - qGreen(pixel) > 40 && qRed(pixel) - qBlue(pixel) > 40;
}

QRect pinkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isPink(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

int reddishPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += isReddish(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

struct Ink {
    int pixels = 0;
    QPointF centre;
};

// The dark pixels inside the area, and their centre weighted by darkness (edges of letters
// drawn half over a pixel count half), which moves with the letters to a fraction of a pixel.
Ink inkWithin(const QImage &image, const QRect &area)
{
    Ink ink;
    double total = 0;
    QPointF sum;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int gray = qGray(image.pixel(x, y));
            ink.pixels += gray < 100 ? 1 : 0;
            const double weight = std::max(0, 150 - gray);
            total += weight;
            sum += QPointF(x, y) * weight;
        }
    }
    ink.centre = total > 0 ? sum / total : QPointF();
    return ink;
}

} // namespace

class FormPictureTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fitCarriesBothMarksAndEveryOtherPoint_data();
    void fitCarriesBothMarksAndEveryOtherPoint();
    void badPictureOrMarksStoreNothing_data();
    void badPictureOrMarksStoreNothing();
    void marksAreSetFromTheKeyboardToo();
    void clerkAlignsTheFormMovesTheValuesAndPrintsThere();
    void printsAndPdfsHoldNoPixelOfThePicture();
    void leavingWithMovedValuesAsks();
    void missingPictureLeavesThePreviewWithoutTheForm();

private:
    QString file(const QString &name) const { return m_folder->filePath(name); }
    CReceiptBookDlg *openMainWindow();
    void fillForm(const QString &payer, const QString &amount);
    // Opens the print settings page through the settings window (Alt+I) and does the work there.
    void onPrintSettingsPage(const std::function<void(QWidget *page)> &work);
    // Sets the scanned form in the form picture window from the print settings page: chooses the
    // picture, clicks both crosses and types where they lie on the paper.
    // Opens the form picture window from the print settings page (Alt+B), does the work there and
    // closes it.
    void inFormPictureWindow(const std::function<void(QWidget *window)> &work);
    void alignTheScannedForm();
    CMainFrame *openPreview();
    QGraphicsView *previewView(CMainFrame *frame) const;
    QImage previewPixels(CMainFrame *frame) const;
    void pressOnPreview(CMainFrame *frame, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Drags the page to the left by so many pixels of the screen.
    void dragOnPreview(CMainFrame *frame, int leftPixels);
    QString printFromTheForm();
    void storeTheScannedForm();

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CReceiptBookDlg> m_main;
    ScannedForm m_scan;
    QString m_scanPath;
    QString m_chosenPicture;
    QString m_saveAnswer;
};

void FormPictureTest::initTestCase()
{
    installFaceSubstitutions();
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains("PDF"),
             "the PDF print queue is missing: run tests/start-cups.sh");
    Choosers::setFileHook([this](const QString &, const QString &) { return m_chosenPicture; });
    Choosers::setSaveHook([this](const QString &, const QString &) { return m_saveAnswer; });
    DesktopFiles::setOpener([](const QUrl &) { return true; });
}

void FormPictureTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // Values only, onto a pre-printed form, on a custom paper that shows whole at 100 %.
    m_folder->storeUserSet(
        "titleSet = ?, printStyle = ?, paperSet = ?, paperXSet = ?, paperYSet = ?",
        {"收款收据", "1", 1, "120", "70"});

    // Where the payer prints, read off the drawing on the printer the preview imitates.
    auto printer = ReceiptPrinter::AcquirePrinterSettings(m_folder->settings());
    QVERIFY(printer);
    ReceiptPrinter::PreparePrinterPaper(*printer, m_folder->settings().values());
    const int dpi = printer->resolution();
    ReceiptDrawing drawing = ReceiptPrinter::drawingFor(m_folder->settings(), {}, true, dpi);
    drawing.placeOn(QRect(QPoint(0, 0), printer->pageLayout().paintRectPixels(dpi).size()));
    QRectF payerMm;
    for (const ReceiptDrawing::LabelledBox &box : drawing.labelledValueBoxes()) {
        if (box.label == QStringLiteral("缴款单位或个人"))
            payerMm = QRectF(box.box.rect());
    }
    payerMm = QRectF(payerMm.topLeft() * MmPerInch / dpi, payerMm.size() * MmPerInch / dpi);
    QVERIFY(payerMm.width() > 5);

    m_scan.image = QImage(m_scan.toPixel({130, 80}).toPoint().x(),
                          m_scan.toPixel({130, 80}).toPoint().y(), QImage::Format_RGB32);
    m_scan.image.fill(Qt::white);
    QPainter painter(&m_scan.image);
    painter.setPen(QPen(Qt::black, 3));
    for (const QPointF &cross : {m_scan.cross1, m_scan.cross2}) {
        painter.drawLine(cross - QPointF(40, 0), cross + QPointF(40, 0));
        painter.drawLine(cross - QPointF(0, 40), cross + QPointF(0, 40));
    }
    const QRectF box = payerMm.adjusted(-2, -2, 2, 2);
    painter.fillRect(QRectF(m_scan.toPixel(box.topLeft()), m_scan.toPixel(box.bottomRight())),
                     QColor(230, 0, 0));
    painter.end();
    m_scanPath = QDir(m_folder->path()).filePath("scans/空白收据.png");
    QDir(m_folder->path()).mkdir("scans");
    QVERIFY(m_scan.image.save(m_scanPath));
    m_chosenPicture = m_scanPath;
    m_saveAnswer = file("out.pdf");
}

void FormPictureTest::cleanup()
{
    // A test that failed half-way may leave its preview open.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<CMainFrame *>(window))
            delete window;
    }
    m_main.reset();
    m_boxes.reset();
    m_folder.reset();
}

CReceiptBookDlg *FormPictureTest::openMainWindow()
{
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = QStringLiteral("管理员");
    m_main = std::make_unique<CReceiptBookDlg>(m_folder->session(), m_folder->settings());
    m_main->show();
    return m_main.get();
}

void FormPictureTest::fillForm(const QString &payer, const QString &amount)
{
    QLineEdit *payerEdit = m_main->findChild<QComboBox *>("1037")->lineEdit();
    payerEdit->setFocus();
    typeInto(payerEdit, payer);
    auto *amountEdit = m_main->findChild<QLineEdit *>("1023");
    amountEdit->selectAll();
    QTest::keyClicks(amountEdit, amount);
}

void FormPictureTest::onPrintSettingsPage(const std::function<void(QWidget *page)> &work)
{
    inSettingsWindow(m_main.get(), 0, [&](QWidget *window) {
        auto *page = window->findChild<CTemplatePage *>();
        QVERIFY(page->isVisible());
        work(page);
    });
}

void FormPictureTest::inFormPictureWindow(const std::function<void(QWidget *window)> &work)
{
    bool done = false;
    onPrintSettingsPage([&](QWidget *page) {
        const NextModalWindow formWindow(
            [&](QWidget *window) {
                QCOMPARE(window->windowTitle(), "表单底图");
                work(window);
                done = true;
                window->close();
            },
            page->window());
        pressAlt(page->window(), Qt::Key_B);
    });
    QVERIFY(done);
}

void FormPictureTest::alignTheScannedForm()
{
    inFormPictureWindow([this](QWidget *window) {
        pressAlt(window, Qt::Key_O);
        auto *view = static_cast<FormMarkView *>(window->findChild<QWidget *>("formView"));
        const FormMarks marks = m_scan.marks();
        const std::array<QPointF, 2> paper = {marks.paper1Mm, marks.paper2Mm};
        const std::array<QPointF, 2> crosses = {m_scan.cross1, m_scan.cross2};
        for (int mark = 0; mark < 2; ++mark) {
            // The shown pixel the cross falls on.
            const QPointF shown = view->shownAt(crosses[mark]) - QPointF(0.5, 0.5);
            QTest::mouseClick(view, Qt::LeftButton, {}, shown.toPoint());
            // The click leaves the cursor in the mark's first paper field.
            QCOMPARE(QApplication::focusWidget()->objectName(),
                     QStringLiteral("mark%1_2").arg(mark + 1));
            QTest::keyClicks(QApplication::focusWidget(), QString::number(paper[mark].x(), 'f', 2));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QString::number(paper[mark].y(), 'f', 2));
        }
        pressAlt(window, Qt::Key_S);
        pressAlt(window, Qt::Key_X);
    });
}

CMainFrame *FormPictureTest::openPreview()
{
    QTest::mouseClick(m_main->findChild<QPushButton *>("1065"), Qt::LeftButton);
    CMainFrame *frame = shownPreview();
    if (!frame)
        return nullptr;
    frame->windowHandle()->requestActivate();
    if (!QTest::qWaitFor(
            [frame] { return QGuiApplication::focusWindow() == frame->windowHandle(); }))
        return nullptr;
    frame->preview()->setZoomFactor(1); // one screen pixel per screen pixel of the paper
    return frame;
}

QGraphicsView *FormPictureTest::previewView(CMainFrame *frame) const
{
    return frame->preview()->findChild<QGraphicsView *>();
}

QImage FormPictureTest::previewPixels(CMainFrame *frame) const
{
    return previewView(frame)->viewport()->grab().toImage();
}

void FormPictureTest::dragOnPreview(CMainFrame *frame, int leftPixels)
{
    QWidget *viewport = previewView(frame)->viewport();
    const QPoint start = viewport->rect().center();
    const QPoint end = start - QPoint(leftPixels, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
}

void FormPictureTest::pressOnPreview(CMainFrame *frame, Qt::Key key,
                                     Qt::KeyboardModifiers modifiers)
{
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused && focused->window() == frame);
    QTest::keyClick(focused, key, modifiers);
}

QString FormPictureTest::printFromTheForm()
{
    const QStringList before = Pdf::queueFiles();
    chooseFromSaveMenu(m_main.get(), 'p');
    const QStringList printed = Pdf::waitForQueueFiles(before, 1);
    return printed.value(0);
}

void FormPictureTest::storeTheScannedForm()
{
    QVERIFY(m_folder->settings().setFormPicture(m_scanPath, m_scan.marks()));
}

void FormPictureTest::fitCarriesBothMarksAndEveryOtherPoint_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QPointF>("shiftMm");
    QTest::newRow("scale only, 300 dpi") << 300.0 << 0.0 << QPointF(0, 0);
    QTest::newRow("scale only, 600 dpi") << 600.0 << 0.0 << QPointF(0, 0);
    QTest::newRow("shifted") << 300.0 << 0.0 << QPointF(-5.5, 12.25);
    QTest::newRow("turned clockwise") << 300.0 << 2.5 << QPointF(0, 0);
    QTest::newRow("phone photo: turned back, shifted, 143 dpi") << 143.0 << -7.0 << QPointF(8, -4);
    QTest::newRow("600 dpi, turned and shifted") << 600.0 << 9.9 << QPointF(3, 3);
}

void FormPictureTest::fitCarriesBothMarksAndEveryOtherPoint()
{
    QFETCH(double, dpi);
    QFETCH(double, degrees);
    QFETCH(QPointF, shiftMm);
    const QTransform truth = QTransform::fromScale(MmPerInch / dpi, MmPerInch / dpi) *
                             QTransform().rotate(degrees) *
                             QTransform::fromTranslate(shiftMm.x(), shiftMm.y());
    const QSize picture = (QSizeF(241, 140) * dpi / MmPerInch).toSize();
    const QPointF mark1(0.1 * picture.width(), 0.2 * picture.height());
    const QPointF mark2(0.9 * picture.width(), 0.85 * picture.height());
    const FormFit fit({mark1, mark2, truth.map(mark1), truth.map(mark2)}, picture,
                      QSizeF(241, 140));
    QVERIFY2(fit.holds(), qPrintable(fit.problem()));
    QVERIFY(qAbs(fit.dotsPerInch() - dpi) < 1e-6);
    QVERIFY(qAbs(fit.rotationDegrees() - degrees) < 1e-9);
    for (const QPointF &point : {QPointF(0, 0), QPointF(picture.width(), 0),
                                 QPointF(picture.width() / 3.0, picture.height())}) {
        const QPointF error = fit.pictureToPaperMm().map(point) - truth.map(point);
        QVERIFY2(error.manhattanLength() < 1e-6, QTest::currentDataTag());
    }
}

void FormPictureTest::badPictureOrMarksStoreNothing_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QList<double>>("typed"); // per mark: picture x, y, paper x, y
    QTest::addColumn<QString>("message");
    const QString scan = QStringLiteral("scan");
    QTest::newRow("not a picture")
        << QStringLiteral("broken") << QList<double>{} << QStringLiteral("无法读取图片");
    QTest::newRow("both marks on one spot of the picture")
        << scan << QList<double>{150, 150, 10, 10, 150, 150, 100, 60}
        << QStringLiteral("两个标记在同一处");
    QTest::newRow("both marks on one spot of the paper")
        << scan << QList<double>{150, 150, 10, 10, 1400, 800, 10, 10}
        << QStringLiteral("两个标记在同一处");
    QTest::newRow("more than ten times larger")
        << scan << QList<double>{150, 150, 0, 0, 160, 150, 110, 0}
        << QStringLiteral("按这两个标记，图片在纸上是纸张的");
    QTest::newRow("less than a tenth") << scan << QList<double>{0, 0, 0, 0, 1500, 0, 1, 0}
                                       << QStringLiteral("按这两个标记，图片在纸上是纸张的");
    // 1250 by 650 pixels against 80 by 80 mm is a turn of 17.5 degrees.
    QTest::newRow("turned more than ten degrees")
        << scan << QList<double>{150, 150, 10, 10, 1400, 800, 90, 90}
        << QStringLiteral("按这两个标记，图片要转动 ");
}

void FormPictureTest::badPictureOrMarksStoreNothing()
{
    QFETCH(QString, picture);
    QFETCH(QList<double>, typed);
    QFETCH(QString, message);
    storeTheScannedForm(); // what stays
    if (picture == QStringLiteral("broken")) {
        m_chosenPicture = file("broken.png");
        QFile broken(m_chosenPicture);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    const QByteArray storedPicture = fileBytes(file("表单底图.png"));
    const QByteArray storedMarks = fileBytes(file(FormPicture::MarksFileName));
    openMainWindow();
    inFormPictureWindow([&](QWidget *window) {
        pressAlt(window, Qt::Key_O);
        for (int field = 0; field < typed.size(); ++field) {
            auto *edit = window->findChild<QLineEdit *>(
                QStringLiteral("mark%1_%2").arg(field / 4 + 1).arg(field % 4));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(typed[field]));
        }
        if (!typed.isEmpty())
            pressAlt(window, Qt::Key_S);
    });
    QVERIFY(!m_boxes->texts().isEmpty());
    QVERIFY2(m_boxes->texts().first().startsWith(message), qPrintable(m_boxes->texts().first()));
    QCOMPARE(m_boxes->texts().count(QStringLiteral("保存成功！")), 0);
    QVERIFY(m_folder->settings().formPicture().marks() == m_scan.marks());
    QCOMPARE(QDir(m_folder->path()).entryList({FormPicture::BaseName + "*"}),
             (QStringList{"表单底图.json", "表单底图.png"}));
    QCOMPARE(fileBytes(file("表单底图.png")), storedPicture);
    QCOMPARE(fileBytes(file(FormPicture::MarksFileName)), storedMarks);
}

// The cross moves with the arrow keys over the reduced picture, and Space sets the mark under it.
void FormPictureTest::marksAreSetFromTheKeyboardToo()
{
    openMainWindow();
    QString markX;
    QString markY;
    QString focusedAfter;
    inFormPictureWindow([&](QWidget *window) {
        pressAlt(window, Qt::Key_O);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), "formView");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        markX = window->findChild<QLineEdit *>("mark1_0")->text();
        markY = window->findChild<QLineEdit *>("mark1_1")->text();
        focusedAfter = QApplication::focusWidget()->objectName();
    });
    // The cross starts at the middle of the picture as shown, reduced to fit 640 x 480.
    const QSize shown = m_scan.image.size().scaled(640, 480, Qt::KeepAspectRatio);
    const double scale = double(shown.width()) / m_scan.image.width();
    const QPoint cross = QRect(QPoint(0, 0), shown).center() + QPoint(10, -1);
    QCOMPARE(markX, QString::number((cross.x() + 0.5) / scale, 'f', 2));
    QCOMPARE(markY, QString::number((cross.y() + 0.5) / scale, 'f', 2));
    QCOMPARE(focusedAfter, "mark1_2");
}

// The clerk's whole way: the scanned form set from the print settings page with two clicks, the
// values moved three pixels right over it in the preview and saved; the page then shows the
// offset and the next print has it, as if it had been typed on the page.
void FormPictureTest::clerkAlignsTheFormMovesTheValuesAndPrintsThere()
{
    openMainWindow();
    fillForm(Payer, "12.5");
    const QString atZero = printFromTheForm();
    onPrintSettingsPage([](QWidget *page) {
        typeOffset(page, "3");
        pressAlt(page->window(), Qt::Key_S);
    });
    const QString typedThree = printFromTheForm();
    onPrintSettingsPage([](QWidget *page) {
        typeOffset(page, "0");
        pressAlt(page->window(), Qt::Key_S);
    });
    QCOMPARE(m_folder->settings().values().offsetX, 0);

    alignTheScannedForm();
    QVERIFY(m_boxes->texts().contains(QStringLiteral("保存成功！")));
    QVERIFY(m_folder->settings().formPicture().isSet());
    const FormMarks stored = m_folder->settings().formPicture().marks();
    QVERIFY((stored.picture1 - m_scan.cross1).manhattanLength() < 3);
    QVERIFY((stored.picture2 - m_scan.cross2).manhattanLength() < 3);
    QVERIFY(QFile::exists(file("表单底图.png")));

    CMainFrame *frame = openPreview();
    QVERIFY(frame);
    const QImage before = previewPixels(frame);
    const QRect form = pinkBounds(before);
    QVERIFY(form.width() > 40 && form.height() > 20);
    // The payer prints inside the form's box.
    const QRect inside = form.adjusted(2, 2, -2, -2);
    const Ink payer = inkWithin(before, inside);
    QVERIFY(payer.pixels > 20);

    pressAlt(frame, Qt::Key_M);
    QVERIFY(frame->findChild<QAction *>("adjustOffset")->isChecked());
    for (int press = 0; press < 3; ++press)
        pressOnPreview(frame, Qt::Key_Right);
    const QImage after = previewPixels(frame);
    QCOMPARE(pinkBounds(after), form);
    const Ink moved = inkWithin(after, inside);
    const QPointF shift = moved.centre - payer.centre;
    QVERIFY2(qAbs(shift.x() - 3) < 0.1 && qAbs(shift.y()) < 0.1,
             qPrintable(QStringLiteral("%1, %2").arg(shift.x()).arg(shift.y())));
    QCOMPARE(frame->findChild<QLabel *>("shownOffset")->text(), "打印偏差：左右 3  上下 0");

    // "显示底图" takes the form away and brings it back; the values stay where they were moved.
    pressAlt(frame, Qt::Key_G);
    QVERIFY(pinkBounds(previewPixels(frame)).isEmpty());
    pressAlt(frame, Qt::Key_G);
    QCOMPARE(pinkBounds(previewPixels(frame)), form);

    m_boxes->clear();
    pressAlt(frame, Qt::Key_S);
    QCOMPARE(m_boxes->texts(), QStringList{"保存成功！"});
    QCOMPARE(m_folder->rows("select tableXSet, tableYSet from USER_SET"),
             (QList<QStringList>{{"3", "0"}}));
    m_boxes->clear();
    pressOnPreview(frame, Qt::Key_Escape);
    QTRY_VERIFY(!shownPreview());
    QVERIFY(m_boxes->texts().isEmpty()); // saved: nothing to ask

    onPrintSettingsPage([](QWidget *page) {
        QCOMPARE(page->findChild<QLineEdit *>("1004")->text(), "3");
        QCOMPARE(page->findChild<QLineEdit *>("1003")->text(), "0");
    });
    const QString aligned = printFromTheForm();
    QVERIFY(Pdf::inkMismatch(aligned, typedThree) < MatchingInk);
    QVERIFY(Pdf::inkMismatch(aligned, atZero) > MatchingInk);
    QCOMPARE(reddishPixels(Pdf::pageImage(aligned, 1, true)), 0);
}

// The picture lies under the preview only: the print job, the preview's PDF and the PDF of
// ledger rows are drawn as without it.
void FormPictureTest::printsAndPdfsHoldNoPixelOfThePicture()
{
    openMainWindow();
    storeTheScannedForm();
    fillForm(Payer, "30");
    CMainFrame *frame = openPreview();
    QVERIFY(frame);
    QVERIFY(!pinkBounds(previewPixels(frame)).isEmpty());
    pressAlt(frame, Qt::Key_D);
    QVERIFY(QFile::exists(m_saveAnswer));
    frame->close();
    QTRY_VERIFY(!shownPreview());

    const QStringList before = Pdf::queueFiles();
    chooseFromSaveMenu(m_main.get(), 'm'); // print and save
    const QStringList printed = Pdf::waitForQueueFiles(before, 1);
    QCOMPARE(printed.size(), 1);

    const QString rows = file("rows.pdf");
    m_saveAnswer = rows;
    auto *list = m_main->findChild<CSortListCtrl *>("1000");
    QVERIFY(chooseFromRecordMenu(list, 0, 'f'));
    QVERIFY(QFile::exists(rows));

    for (const QString &pdf : {file("out.pdf"), printed[0], rows}) {
        const QImage page = Pdf::pageImage(pdf, 1, true);
        QVERIFY2(!page.isNull(), qPrintable(pdf));
        QCOMPARE(reddishPixels(page), 0);
        // Without the picture the page is nearly white: the values only.
        int light = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x)
                light += qGray(page.pixel(x, y)) > 240 ? 1 : 0;
        }
        QVERIFY2(light > page.width() * page.height() * 95 / 100, qPrintable(pdf));
    }
}

void FormPictureTest::leavingWithMovedValuesAsks()
{
    openMainWindow();
    storeTheScannedForm();
    fillForm(Payer, "5");
    const QList<QStringList> storedOffsets =
        m_folder->rows("select tableXSet, tableYSet from USER_SET");
    CMainFrame *frame = openPreview();
    QVERIFY(frame);
    pressAlt(frame, Qt::Key_M);
    pressOnPreview(frame, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(frame->findChild<QLabel *>("shownOffset")->text(), "打印偏差：左右 0  上下 10");

    // A drag of 20 screen pixels left at 100 % is 20 units more to the left.
    dragOnPreview(frame, 20);
    QCOMPARE(frame->findChild<QLabel *>("shownOffset")->text(), "打印偏差：左右 -20  上下 10");
    // At 200 % the same drag is half as many screen pixels of the paper.
    frame->preview()->setZoomFactor(2);
    dragOnPreview(frame, 20);
    QCOMPARE(frame->findChild<QLabel *>("shownOffset")->text(), "打印偏差：左右 -30  上下 10");

    m_boxes->answerNext(QMessageBox::Cancel);
    pressOnPreview(frame, Qt::Key_Escape);
    QCOMPARE(m_boxes->texts(),
             QStringList{"打印偏差已调整为左右 -30、上下 10，还没有保存。要保存吗？"});
    QVERIFY(shownPreview() == frame);
    m_boxes->answerNext(QMessageBox::No);
    pressOnPreview(frame, Qt::Key_Escape);
    QTRY_VERIFY(!shownPreview());
    QVERIFY(m_main->isVisible());
    QCOMPARE(m_folder->rows("select tableXSet, tableYSet from USER_SET"), storedOffsets);
    QCOMPARE(m_folder->settings().values().offsetX, 0);

    // The print button refuses and closes the preview: the question comes, and Yes saves.
    m_boxes->clear();
    frame = openPreview();
    QVERIFY(frame);
    pressAlt(frame, Qt::Key_M);
    pressOnPreview(frame, Qt::Key_Right);
    m_boxes->answerNext(QMessageBox::Ok);
    m_boxes->answerNext(QMessageBox::Yes);
    pressAlt(frame, Qt::Key_P);
    QTRY_VERIFY(!shownPreview());
    QCOMPARE(m_boxes->texts(),
             (QStringList{"请使用主窗口上的“打印并保存”按钮进行打印！",
                          "打印偏差已调整为左右 1、上下 0，还没有保存。要保存吗？", "保存成功！"}));
    QCOMPARE(m_folder->rows("select tableXSet, tableYSet from USER_SET"),
             (QList<QStringList>{{"1", "0"}}));
}

void FormPictureTest::missingPictureLeavesThePreviewWithoutTheForm()
{
    openMainWindow();
    storeTheScannedForm();
    QVERIFY(QFile::remove(file("表单底图.png")));
    m_folder->settings().loadFormPicture(); // as at the next start
    CMainFrame *frame = openPreview();
    QVERIFY(frame);
    QCOMPARE(m_boxes->texts(),
             QStringList{"找不到表单底图“" + file("表单底图.png") + "”，预览不显示底图。"});
    QVERIFY(!frame->findChild<QAction *>("showForm"));
    QVERIFY(pinkBounds(previewPixels(frame)).isEmpty());
    QVERIFY(QFile::exists(file(FormPicture::MarksFileName))); // the marks stay for the picture
    frame->close();
    QTRY_VERIFY(!shownPreview());

    // With the whole form printed, the picture has no place under the preview.
    QVERIFY(QFile::copy(m_scanPath, file("表单底图.png")));
    m_folder->storeUserSet("printStyle = ?", {"0"});
    m_boxes->clear();
    frame = openPreview();
    QVERIFY(frame);
    QVERIFY(m_boxes->texts().isEmpty());
    QVERIFY(!frame->findChild<QAction *>("showForm"));
    QVERIFY(pinkBounds(previewPixels(frame)).isEmpty());
    frame->close();
}

QTEST_MAIN(FormPictureTest)
#include "tst_formpicture.moc"
