/*
 * Shows the box's current text, or the text of a drop-down item, in a frameless tool-tip label
 * laid over it when that text is wider than its room. Mouse moves reach updateTip from the box
 * itself or from an editable box's line edit, which childEvent hooks up; moves over the list's
 * viewport reach showListTip through the filter installed in the constructor. Each tip shown
 * starts one shared timer. checkCursor then polls the cursor, hides any tip whose control the
 * mouse has left, and stops the timer once neither tip shows.
 */
#include "CTipComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>

namespace
{

// Polling interval of the shared timer, in milliseconds.
constexpr int HideCheckMs = 80;
constexpr int TextSlack = 6;     // the box's text may be this much narrower than the box
constexpr int ItemTextSlack = 3; // and an item's text this much narrower than the item

// The label is a tool-tip window owned by the box, so it floats over other windows and is deleted
// with the box; auto-fill makes the palette's Window colour its background.
QLabel *tipWindow(QWidget *owner)
{
    auto *tip = new QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint);
    tip->setAutoFillBackground(true);
    tip->setContentsMargins(0, -1, 0, -1);
    return tip;
}

void setTipColours(QLabel *tip, const QColor &text, const QColor &background)
{
    QPalette palette = tip->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    tip->setPalette(palette);
}

} // namespace

CTipComboBox::CTipComboBox(QWidget *parent)
    : QComboBox(parent), m_tip(tipWindow(this)), m_listTip(tipWindow(this))
{
    // Without tracking, move events would arrive only while a button is held, and the tip would
    // never show on a plain hover.
    setMouseTracking(true);
    m_listTip->setFrameShape(QFrame::NoFrame);
    view()->viewport()->setMouseTracking(true);
    // The list's moves come through eventFilter, because the viewport, not the box, receives them.
    view()->viewport()->installEventFilter(this);
    m_timer.setInterval(HideCheckMs);
    connect(&m_timer, &QTimer::timeout, this, &CTipComboBox::checkCursor);
}

CTipComboBox::~CTipComboBox() = default;

// The box less its drop-down button.
QRect CTipComboBox::sensitiveArea() const
{
    // The button's width is taken as the scroll bar extent plus 2, so an extent of 17 cuts 19
    // pixels off the right.
    const int button = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
    return rect().adjusted(0, 0, -button, 0);
}

void CTipComboBox::mouseMoveEvent(QMouseEvent *event)
{
    updateTip(event->position().toPoint());
    QComboBox::mouseMoveEvent(event);
}

void CTipComboBox::updateTip(const QPoint &position)
{
    const QRect area = sensitiveArea();
    const QString text = currentText();
    // With a 100-pixel area, the limit is 94: a 93-pixel text fits and hides the tip, while a
    // 95-pixel text shows it.
    if (!area.contains(position) ||
        fontMetrics().horizontalAdvance(text) <= area.width() - TextSlack) {
        m_tip->hide();
        return;
    }
    const QPalette &colours = palette();
    // The tip takes the colours the box itself draws its text in: highlighted while focused, plain
    // otherwise.
    if (hasFocus())
        setTipColours(m_tip, colours.color(QPalette::HighlightedText),
                      colours.color(QPalette::Highlight));
    else
        setTipColours(m_tip, colours.color(QPalette::Text), colours.color(QPalette::Base));
    m_tip->setFont(font());
    m_tip->setText(text);
    m_tip->adjustSize();
    m_tip->move(mapToGlobal(area.topLeft() + QPoint(1, 3)));
    m_tip->show();
    // Starts or restarts polling, because leaving the box sends no move event to it.
    m_timer.start();
}

// An editable box's text field covers it and takes the mouse: the tip follows the mouse there.
void CTipComboBox::childEvent(QChildEvent *event)
{
    // A line edit may be made after the constructor, for instance by setEditable, so it is caught
    // when it is polished.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *edit = qobject_cast<QLineEdit *>(event->child())) {
            edit->setMouseTracking(true);
            edit->installEventFilter(this);
        }
    }
    QComboBox::childEvent(event);
}

bool CTipComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseMove)
        showListTip(static_cast<QMouseEvent *>(event)->position().toPoint());
    if (watched == lineEdit() && event->type() == QEvent::MouseMove)
        updateTip(lineEdit()->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint()));
    return QComboBox::eventFilter(watched, event);
}

void CTipComboBox::showListTip(const QPoint &position)
{
    QWidget *viewport = view()->viewport();
    const QModelIndex index = view()->indexAt(position);
    // Outside the viewport the tip hides. A point inside it that is on no item, such as below the
    // last item, leaves the tip as it is.
    if (!viewport->rect().contains(position) || !index.isValid()) {
        if (!viewport->rect().contains(position))
            m_listTip->hide();
        return;
    }
    const QString text = index.data().toString();
    const QRect item = view()->visualRect(index);
    // For example, with a 120-pixel item the limit is 117: a 118-pixel text gets the tip.
    if (view()->fontMetrics().horizontalAdvance(text) <= item.width() - ItemTextSlack) {
        m_listTip->hide();
        return;
    }
    const QPalette &colours = palette();
    setTipColours(m_listTip, colours.color(QPalette::HighlightedText),
                  colours.color(QPalette::Highlight));
    m_listTip->setFont(view()->font());
    m_listTip->setText(text);
    m_listTip->adjustSize();
    m_listTip->move(viewport->mapToGlobal(item.topLeft()));
    m_listTip->show();
    m_timer.start();
}

// Every 80 ms while a tip shows: a tip whose control the mouse has left goes.
void CTipComboBox::checkCursor()
{
    const QPoint cursor = QCursor::pos();
    if (m_tip->isVisible() && !sensitiveArea().contains(mapFromGlobal(cursor)))
        m_tip->hide();
    QWidget *viewport = view()->viewport();
    // The list tip also goes when the popup has closed, since its viewport is then hidden.
    if (m_listTip->isVisible() &&
        (!viewport->isVisible() || !viewport->rect().contains(viewport->mapFromGlobal(cursor))))
        m_listTip->hide();
    if (!m_tip->isVisible() && !m_listTip->isVisible())
        m_timer.stop();
}
