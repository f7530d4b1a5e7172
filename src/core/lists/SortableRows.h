#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

// The rows of a report list as its control shows them: texts by row and column, a text colour
// per row, backgrounds that alternate by row index, and a sort by one column at a time.
class SortableRows : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QColor EvenRowBackground;
    static const QColor OddRowBackground;

    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QStringList &headings, const QList<Qt::Alignment> &alignments);
    void setHeaderText(int column, const QString &heading);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    virtual QString text(int row, int column) const = 0;
    // An invalid colour means the default text colour.
    virtual QColor rowTextColour(int row) const = 0;

    // Sorts by the column: the first sort of a column is ascending, each further sort of the
    // same column flips the direction. The comparison is chosen from the column's text in the
    // second row (see ListComparison).
    virtual void sortByColumn(int column) = 0;
    int sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }

protected:
    // Flips or sets the direction for a click on the column.
    void chooseDirection(int column);

private:
    QStringList m_headings;
    QList<Qt::Alignment> m_alignments;
    int m_sortColumn = -1;
    bool m_ascending = false;
};
