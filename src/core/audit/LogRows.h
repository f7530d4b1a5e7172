#pragma once

#include "core/lists/SortableRows.h"
#include "core/store/StoreConnection.h"

#include <QDate>
#include <QHash>

#include <vector>

// What the operation log's list shows: a day range, one user, one action, one receipt number;
// an empty or invalid part does not restrict.
struct LogFilter {
    QDate firstDay;
    QDate lastDay;
    QString userName;
    QString action;
    QString receiptNumber;

    BoundStatement condition() const;
};

// The rows of the operation log logged up to the fill, newest first until sorted by a column (a
// new filter keeps the order). The list counts its rows and reads the first page at a fill; the
// ids of all rows are read when a row further down or another order is wanted, and the texts a
// page at a time, keeping only the pages read last. Sorting is done by the store.
class LogRows : public SortableRows
{
    Q_OBJECT
public:
    enum Column { Id, Time, User, Machine, Action, ReceiptNumber, Before, After, ColumnCount };
    static constexpr int PageSize = 100;
    static constexpr int KeptRows = 4000;

    using SortableRows::SortableRows;

    // False when the store could not be read; the rows then stay as they were.
    bool fill(const LogFilter &filter);

    int rowCount(const QModelIndex &parent = {}) const override;
    QString text(int row, int column) const override;
    QColor rowTextColour(int) const override { return {}; }
    void sortByColumn(int column) override;

private:
    QString orderBy() const;
    void readAllIds() const;
    void readPageOf(int row) const;

    BoundStatement m_condition;
    int m_count = 0;
    mutable std::vector<qint64> m_ids;
    mutable bool m_allIdsRead = true;
    mutable QHash<qint64, QStringList> m_read;
};
