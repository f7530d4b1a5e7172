#pragma once

#include "core/lists/SortableRows.h"

#include <QTableView>

// The report list of every table of the program: a click on a column heading sorts by that
// column, rows alternate their backgrounds and may carry their own text colour. Several rows
// can be selected with Ctrl and Shift. The list is one stop of the Tab key (arrows move within
// it), and Shift+F10 opens its menu at the current row as the Menu key does.
class CSortListCtrl : public QTableView
{
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int width;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    // The control shows the rows and takes them over.
    CSortListCtrl(SortableRows *rows, QWidget *parent);

    SortableRows *listModel() const { return m_model; }
    void setColumns(const QList<Column> &columns);
    void setRowHeight(int pixels);

    // Selected rows, lowest index first.
    QList<int> selectedRowIndexes() const;
    int firstSelectedRow() const;
    // The row the user selected last, while it is selected; -1 when there is none, as after the
    // rows were replaced.
    int markedRow() const;
    // Makes the row the only selected one, the current one, and scrolls it into view.
    void selectOnly(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SortableRows *m_model;
};
