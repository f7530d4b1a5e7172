/*
 * Drives a CTipComboBox with real mouse moves and checks the labels it shows while hovering. The
 * edit-text tip should appear only when the text is wider than the box's text area, sit at a fixed
 * offset over the box, take highlight colours while the box has focus, and hide once the pointer
 * leaves. The drop-down list has a second tip for items wider than the list. Each test builds a
 * window, waits for it to be exposed or active, and then moves the mouse with moveMouse.
 */
#include "gui/controls/CTipComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>

namespace
{

// The mouse moves over the control under the position, as a real mouse would: an editable
// box's text field when it covers the place.
void moveMouse(QWidget *target, const QPoint &position)
{
    // The real cursor is placed too, because tipGoesWhenTheMouseLeaves moves only the global
    // cursor and still expects the tip to hide.
    QCursor::setPos(target->mapToGlobal(position));
    QWidget *under = target->childAt(position);
    // childAt gives null over empty area, and a child that is itself a window is not where the
    // move belongs, so the box takes the event in both cases.
    if (!under || under->isWindow())
        under = target;
    const QPoint local = under->mapFrom(target, position);
    QTest::mouseMove(under, local);
    // A plain MouseMove with no buttons is sent as well, so the widget gets a move event whether
    // or not QTest::mouseMove produced one.
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(under->mapToGlobal(local)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
}

} // namespace

class TipComboTest : public QObject
{
    Q_OBJECT
private slots:
    void tipShowsOnlyWhenTheTextIsTooWide_data();
    void tipShowsOnlyWhenTheTextIsTooWide();
    void focusedBoxShowsTheTipInHighlightColours();
    void tipGoesWhenTheMouseLeaves();
    void listItemTooWideShowsOverTheItem();
};

void TipComboTest::tipShowsOnlyWhenTheTextIsTooWide_data()
{
    // Positive slack means the text is that many pixels wider than the text area.
    QTest::addColumn<int>("slack"); // the text's width against the box's text area
    QTest::addColumn<bool>("shown");
    QTest::newRow("fits with room") << -20 << false;
    QTest::newRow("exactly at the limit") << 0 << false;
    QTest::newRow("one pixel too wide") << 1 << true;
}

void TipComboTest::tipShowsOnlyWhenTheTextIsTooWide()
{
    QFETCH(int, slack);
    QFETCH(bool, shown);
    QWidget window;
    CTipComboBox box(&window);
    box.setEditable(true);
    const QString text = QStringLiteral("某某物业管理有限公司第三分公司");
    box.setEditText(text);
    // The text area is the box less its drop-down button, less 6 pixels.
    const int button = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box) + 2;
    const int textWidth = box.fontMetrics().horizontalAdvance(text);
    box.setFixedWidth(textWidth - slack + 6 + button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // x=5 at mid height lies inside the edit field.
    moveMouse(&box, QPoint(5, box.height() / 2));
    QCOMPARE(box.tip()->isVisible(), shown);
    if (shown) {
        QCOMPARE(box.tip()->text(), text);
        // The tip sits over the text, at the box's global origin shifted by (1,3).
        QCOMPARE(box.tip()->pos(), box.mapToGlobal(QPoint(1, 3)));
    }
}

void TipComboTest::focusedBoxShowsTheTipInHighlightColours()
{
    QWidget window;
    CTipComboBox box(&window);
    box.setEditable(true);
    box.setEditText(QString(40, QChar(u'长')));
    box.setFixedWidth(80);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Without focus the tip takes the box's Base colour.
    box.clearFocus();
    moveMouse(&box, QPoint(5, 5));
    QCOMPARE(box.tip()->palette().color(QPalette::Window), box.palette().color(QPalette::Base));
    box.setFocus();
    // The point differs from the first one, so this is a genuine move that restyles the tip now
    // that the box has focus.
    moveMouse(&box, QPoint(6, 5));
    QVERIFY(box.hasFocus());
    QCOMPARE(box.tip()->palette().color(QPalette::Window),
             box.palette().color(QPalette::Highlight));
    QCOMPARE(box.tip()->palette().color(QPalette::WindowText),
             box.palette().color(QPalette::HighlightedText));
}

void TipComboTest::tipGoesWhenTheMouseLeaves()
{
    QWidget window;
    window.resize(300, 100);
    CTipComboBox box(&window);
    box.setEditable(true);
    box.setEditText(QString(40, QChar(u'长')));
    box.setGeometry(10, 10, 80, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    moveMouse(&box, QPoint(5, 5));
    QVERIFY(box.tip()->isVisible());
    // No event is sent here; QTRY polls for up to 10 seconds until the tip notices the cursor is
    // gone.
    QCursor::setPos(window.mapToGlobal(QPoint(250, 80)));
    QTRY_VERIFY_WITH_TIMEOUT(!box.tip()->isVisible(), 10000);
}

void TipComboTest::listItemTooWideShowsOverTheItem()
{
    QWidget window;
    CTipComboBox box(&window);
    // The list grows with its items up to the screen's width: this one is wider still.
    const QString longest(300, QChar(u'长'));
    box.addItems({QStringLiteral("房租"), longest});
    box.setFixedWidth(120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box.showPopup();
    QAbstractItemView *list = box.view();
    QTRY_VERIFY(list->isVisible());
    const QRect narrow = list->visualRect(list->model()->index(0, 0));
    const QRect wide = list->visualRect(list->model()->index(1, 0));
    moveMouse(list->viewport(), narrow.center());
    // An item that fits shows no list tip.
    QVERIFY(!box.listTip()->isVisible());
    moveMouse(list->viewport(), wide.center());
    QVERIFY(box.listTip()->isVisible());
    QCOMPARE(box.listTip()->text(), longest);
    // The list tip lies exactly over the wide item, at its top-left corner in global coordinates.
    QCOMPARE(box.listTip()->pos(), list->viewport()->mapToGlobal(wide.topLeft()));
    box.hidePopup();
    // Closing the popup must take the list tip away as well.
    QTRY_VERIFY_WITH_TIMEOUT(!box.listTip()->isVisible(), 10000);
}

QTEST_MAIN(TipComboTest)
#include "tst_tipcombo.moc"
