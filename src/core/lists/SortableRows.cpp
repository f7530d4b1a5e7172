/*
 * Supplies the parts of a report list's model that do not depend on how its rows are stored:
 * headings, alignments, roles and the sort direction. Subclasses give text, rowTextColour and
 * rowCount, and call chooseDirection from their sortByColumn before reordering.
 */
#include "SortableRows.h"

const QColor SortableRows::EvenRowBackground(210, 231, 180);
const QColor SortableRows::OddRowBackground(255, 255, 255);

void SortableRows::setColumns(const QStringList &headings, const QList<Qt::Alignment> &alignments)
{
    beginResetModel();
    m_headings = headings;
    m_alignments = alignments;
    endResetModel();
}

void SortableRows::setHeaderText(int column, const QString &heading)
{
    // The column must already exist in the headings set by setColumns.
    m_headings[column] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int SortableRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant SortableRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(index.row(), index.column());
    case Qt::ForegroundRole: {
        const QColor colour = rowTextColour(index.row());
        // An empty QVariant leaves the view's own text colour in place.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::BackgroundRole:
        // The stripe follows the row position, not the row's content, so it stays regular after a
        // sort.
        return index.row() % 2 == 0 ? EvenRowBackground : OddRowBackground;
    case Qt::TextAlignmentRole:
        // A column with no alignment given is left aligned; every cell is centred vertically.
        return QVariant::fromValue(m_alignments.value(index.column(), Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SortableRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A heading cut short by a narrow column is read whole in its tip.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return m_headings.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SortableRows::chooseDirection(int column)
{
    // m_sortColumn starts at -1, so the first sort of any column is ascending. Sorting column 2,
    // then 2 again, gives ascending then descending; going on to column 3 and back to 2 gives
    // ascending for each.
    if (column == m_sortColumn) {
        m_ascending = !m_ascending;
    } else {
        m_ascending = true;
        m_sortColumn = column;
    }
}
