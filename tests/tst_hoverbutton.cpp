#include "gui/controls/CHoverButton.h"
#include "gui/controls/HoverButtonDrawing.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace
{

constexpr int Width = 80;
constexpr int Height = 24;
const QColor HoverLeft(250, 196, 88);
const QColor FocusLeft(153, 198, 252);

QImage drawn(const HoverButtonLook &look)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 245));
    QPainter painter(&image);
    drawHoverButton(painter, image.rect(), look);
    return image;
}

// The face lies inside an edge of 2 pixels: rows 2 to 22 of a 24 pixel high button.
constexpr int FaceTop = 2;
constexpr int FaceBottom = Height - 2;

// A face pixel away from the text and the edges.
QColor faceAt(const QImage &image, int y)
{
    return image.pixelColor(6, y);
}

// The shade of a face row: from the top down, or from the bottom up while held down.
QColor expectedFace(int y, bool hover, bool pressed)
{
    const int fromStart = pressed ? FaceBottom - y : y - FaceTop;
    return HoverButtonLook::faceShade(fromStart * 63 / (FaceBottom - FaceTop), hover);
}

bool hasDarkText(const QImage &image)
{
    for (int y = 4; y < Height - 4; ++y) {
        for (int x = 8; x < Width - 8; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    }
    return false;
}

QImage grabbed(CHoverButton &button)
{
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class HoverButtonTest : public QObject
{
    Q_OBJECT
private slots:
    void shadesRunFromWhiteToTheirDarkest();
    void fourStatesByPixel_data();
    void fourStatesByPixel();
    void disabledButtonKeepsOutlineAndFace();
    void mouseOnAndOffTheButton();
};

void HoverButtonTest::shadesRunFromWhiteToTheirDarkest()
{
    QCOMPARE(HoverButtonLook::faceShade(0, false), QColor(255, 255, 255));
    QCOMPARE(HoverButtonLook::faceShade(63, true), QColor(224, 224, 192));
    QCOMPARE(HoverButtonLook::faceShade(63, false), QColor(224, 224, 243));
}

void HoverButtonTest::fourStatesByPixel_data()
{
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QColor>("leftEdge"); // invalid: no edge, the face shows
    QTest::newRow("resting") << false << false << false << QColor();
    QTest::newRow("mouse on it") << true << false << false << HoverLeft;
    QTest::newRow("focus") << false << true << false << FocusLeft;
    QTest::newRow("mouse on the focused one") << true << true << false << HoverLeft;
    QTest::newRow("held down") << true << false << true << HoverLeft;
}

void HoverButtonTest::fourStatesByPixel()
{
    QFETCH(bool, hover);
    QFETCH(bool, focus);
    QFETCH(bool, pressed);
    QFETCH(QColor, leftEdge);
    HoverButtonLook look;
    look.text = QStringLiteral("查询(&Q)");
    look.hover = hover;
    look.focus = focus;
    look.pressed = pressed;
    const QImage image = drawn(look);
    QCOMPARE(image.pixelColor(Width / 2, 0), HoverButtonLook::Outline);
    QCOMPARE(image.pixelColor(0, Height / 2), HoverButtonLook::Outline);
    for (int y : {5, 12, 19})
        QCOMPARE(faceAt(image, y), expectedFace(y, hover, pressed));
    // The left edge, inside the dotted focus rectangle that a focused button also shows.
    if (leftEdge.isValid())
        QCOMPARE(image.pixelColor(3, Height / 2), leftEdge);
    else
        QCOMPARE(image.pixelColor(3, Height / 2), faceAt(image, Height / 2));
    QVERIFY(hasDarkText(image));
}

void HoverButtonTest::disabledButtonKeepsOutlineAndFace()
{
    HoverButtonLook look;
    look.text = QStringLiteral("删除(&D)");
    look.enabled = false;
    const QImage image = drawn(look);
    QCOMPARE(image.pixelColor(Width / 2, 0), HoverButtonLook::Outline);
    QCOMPARE(faceAt(image, FaceTop), QColor(255, 255, 255));
    QVERIFY(!hasDarkText(image));
}

void HoverButtonTest::mouseOnAndOffTheButton()
{
    QWidget window;
    CHoverButton button(QStringLiteral("查询(&Q)"), &window);
    button.setGeometry(10, 10, Width, Height);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPointF inside(5, 5);
    QEnterEvent enter(inside, button.mapTo(&window, inside), button.mapToGlobal(inside));
    QApplication::sendEvent(&button, &enter);
    QVERIFY(button.isHovered());
    QCOMPARE(grabbed(button).pixelColor(3, Height / 2), HoverLeft);

    // Pressed, then dragged off with the button held: the button keeps the mouse, but is
    // neither held nor hovered any more, and shows no edges while the drag goes on.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&button, QPoint(-20, -20));
    QVERIFY(!button.isHovered());
    button.clearFocus();
    const QImage dragged = grabbed(button);
    QCOMPARE(dragged.pixelColor(3, Height / 2), dragged.pixelColor(6, Height / 2));
    QCOMPARE(dragged.pixelColor(6, FaceTop), QColor(255, 255, 255));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-20, -20));
    const QImage off = grabbed(button);
    QCOMPARE(off.pixelColor(3, Height / 2), off.pixelColor(6, Height / 2));
}

QTEST_MAIN(HoverButtonTest)
#include "tst_hoverbutton.moc"
