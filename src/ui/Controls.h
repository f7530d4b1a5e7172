#pragma once

#include <QString>
#include <QWidget>

// Gives a control its number, by which the rest of the program and the tests find it.
template <typename Control> Control *numbered(Control *control, const char *id)
{
    control->setObjectName(QLatin1String(id));
    return control;
}
