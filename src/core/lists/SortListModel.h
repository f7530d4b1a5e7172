#pragma once

#include "SortableRows.h"

#include <vector>

// The rows of a list held in memory, texts by column. Its rows carry no text colours.
class SortListModel : public SortableRows
{
    Q_OBJECT
public:
    using SortableRows::SortableRows;

    int rowCount(const QModelIndex &parent = {}) const override;

    // Replaces every row at once.
    void setRows(std::vector<QStringList> rows);
    void clear();

    QString text(int row, int column) const override;
    QColor rowTextColour(int) const override { return {}; }

    // Rows that compare equal keep their order.
    void sortByColumn(int column) override;

private:
    std::vector<int> sortedOrder(int column) const;
    void applyOrder(const std::vector<int> &order);

    std::vector<QStringList> m_rows;
};
