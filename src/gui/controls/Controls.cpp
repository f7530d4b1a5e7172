/*
 * Small control helpers: step vectors for arrow keys, toolbar actions that carry their own access
 * keys, and palette colour setters.
 */
#include "Controls.h"

#include <QAction>
#include <QToolBar>

std::optional<QPoint> arrowStep(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Shift matters here: Shift+Left gives (-10, 0), and Ctrl+Left gives (-1, 0).
    const int step = modifiers & Qt::ShiftModifier ? 10 : 1;
    switch (key) {
    case Qt::Key_Left:
        return QPoint(-step, 0);
    case Qt::Key_Right:
        return QPoint(step, 0);
    case Qt::Key_Up:
        return QPoint(0, -step);
    case Qt::Key_Down:
        return QPoint(0, step);
    default:
        return std::nullopt;
    }
}

QAction *addToolBarAction(QToolBar *bar, const char *id, const QString &text,
                          QList<QKeySequence> keys)
{
    QAction *action = bar->addAction(text);
    action->setObjectName(QLatin1String(id));
    // For "&Save" this yields Alt+S. It is empty when the text marks no letter, and then only the
    // given keys are set.
    const QKeySequence accessKey = QKeySequence::mnemonic(text);
    if (!accessKey.isEmpty())
        keys.prepend(accessKey);
    action->setShortcuts(keys);
    return action;
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    // The palette is copied, changed and set back, so the widget's other roles are kept.
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    setColour(widget, QPalette::Window, colour);
}
