#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

// Gives a control its number, by which the rest of the program and the tests find it.
template <typename Control> Control *numbered(Control *control, const char *id)
{
    control->setObjectName(QLatin1String(id));
    return control;
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour);
// Paints the widget's own background in the colour.
void fillBackground(QWidget *widget, const QColor &colour);
