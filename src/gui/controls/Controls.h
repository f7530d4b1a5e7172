#pragma once

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QPalette>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>

// Gives a control its number, by which the rest of the program and the tests find it.
template <typename Control> Control *numbered(Control *control, const char *id)
{
    control->setObjectName(QLatin1String(id));
    return control;
}

class QAction;
class QToolBar;

// How far an arrow key moves something by the pixel: one pixel, ten with Shift; nothing for
// other keys.
std::optional<QPoint> arrowStep(int key, Qt::KeyboardModifiers modifiers);

// A toolbar entry. Toolbar buttons do not take the access keys their texts show: the action
// takes Alt and its underlined letter itself, besides the keys given.
QAction *addToolBarAction(QToolBar *bar, const char *id, const QString &text,
                          QList<QKeySequence> keys = {});

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour);
// Paints the widget's own background in the colour.
void fillBackground(QWidget *widget, const QColor &colour);
