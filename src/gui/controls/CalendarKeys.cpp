/*
 * Makes F4 and Alt+Down open a date box's calendar popup. A key filter turns those keys into a
 * synthetic left press near the box's right end, where its arrow sits. dayPicker builds a numbered
 * QDateEdit that uses this filter.
 */
#include "CalendarKeys.h"

#include "Controls.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>

namespace
{

class CalendarKeys : public QObject
{
public:
    // Parented to the box, so the filter is deleted with it.
    explicit CalendarKeys(QDateTimeEdit *box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Boxes without a popup keep their keys unchanged.
        if (event->type() != QEvent::KeyPress || !m_box->calendarPopup())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool opens = key->key() == Qt::Key_F4 ||
                           (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
        if (opens)
            openCalendar();
        // Returning true swallows the key, so it does not also step the date.
        return opens;
    }

private:
    // The box opens its calendar on a press of its arrow, at its right end.
    void openCalendar()
    {
        // The point is 4 pixels in from the right edge and vertically centred: a 120×24 box is
        // pressed at (116, 12).
        const QPointF arrow(m_box->width() - 4, m_box->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, arrow, m_box->mapToGlobal(arrow),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_box, &press);
    }

    QDateTimeEdit *m_box;
};

} // namespace

void openCalendarOnKeys(QDateTimeEdit *box)
{
    box->installEventFilter(new CalendarKeys(box));
}

QDateEdit *dayPicker(QWidget *parent, const char *id, const QDate &day)
{
    auto *picker = numbered(new QDateEdit(day, parent), id);
    picker->setCalendarPopup(true);
    openCalendarOnKeys(picker);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}
