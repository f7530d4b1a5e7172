/*
 * A table view over a SortableRows model, set up as a read-only list of whole rows: it takes
 * ownership of the model, sorts by a clicked heading through the model's sortByColumn, and reports
 * and sets the selection as plain row numbers.
 */
#include "CSortListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

CSortListCtrl::CSortListCtrl(SortableRows *rows, QWidget *parent)
    : QTableView(parent), m_model(rows)
{
    // Parented to the view, so the model is deleted with it.
    m_model->setParent(this);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list instead of moving between cells.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, m_model, &SortableRows::sortByColumn);
}

void CSortListCtrl::setColumns(const QList<Column> &columns)
{
    QStringList headings;
    QList<Qt::Alignment> alignments;
    for (const Column &column : columns) {
        headings << column.heading;
        alignments << column.alignment;
    }
    // Headings go to the model first, so the columns exist when their widths are set.
    m_model->setColumns(headings, alignments);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
}

void CSortListCtrl::setRowHeight(int pixels)
{
    // The minimum is lowered too, since a default below it would not take effect.
    verticalHeader()->setMinimumSectionSize(pixels);
    verticalHeader()->setDefaultSectionSize(pixels);
}

QList<int> CSortListCtrl::selectedRowIndexes() const
{
    QList<int> rows;
    // selectedRows gives one index per fully selected row in selection order, hence the sort.
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CSortListCtrl::firstSelectedRow() const
{
    const QList<int> rows = selectedRowIndexes();
    return rows.isEmpty() ? -1 : rows.first();
}

int CSortListCtrl::markedRow() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    // The current row counts only while it is still selected.
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

void CSortListCtrl::selectOnly(int row)
{
    // Any row out of range clears the selection.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

void CSortListCtrl::keyPressEvent(QKeyEvent *event)
{
    const bool menuKey = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    // Shift+F10 is only turned into a menu request when the owner handles custom menus; otherwise
    // it is an ordinary key.
    if (!menuKey || contextMenuPolicy() != Qt::CustomContextMenu) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Where the Menu key would open it: at the current row, or the list's corner.
    const QRect current = visualRect(currentIndex());
    // Positions are in viewport coordinates, as for a right click.
    emit customContextMenuRequested(current.isValid() ? current.center() : QPoint(2, 2));
}
