#pragma once

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QLayout;
class QWidget;

// The layout of the log's windows: their filters above the list, and below it their buttons,
// none of which Enter presses, and "关闭(&C)".
struct ListWindowButton {
    QString text;
    const char *id;
    std::function<void()> run;
};
void layOutListWindow(QDialog *dialog, QLayout *filters, QWidget *list,
                      const QList<ListWindowButton> &buttons);
