#pragma once

#include "core/lists/SortableRows.h"
#include "core/store/StoreConnection.h"

#include <QHash>

#include <optional>
#include <vector>

// The ledger's rows, read from the store as the list shows them. The list holds the receipt id
// of every row in its order; their texts are read a page at a time, and only the most recently
// read pages are kept. Rows the program changed (a receipt saved, modified, voided or restored
// since the rows were filled) show the texts they were given until the next fill. Sorting is
// done by the store. A voided receipt's row is red, every other black.
class LedgerRows : public SortableRows
{
    Q_OBJECT
public:
    // Receipts read at once, and how many receipts' texts the list keeps at most.
    static constexpr int PageSize = 100;
    static constexpr int KeptRows = 4000;

    using SortableRows::SortableRows;

    // Shows the receipts that meet the condition (empty for all of them), in the order of their
    // ids, of which there are `count`. False when the store could not be read; the rows then
    // stay as they were.
    bool fill(StoreConnection &store, const BoundStatement &condition, int count);

    int rowCount(const QModelIndex &parent = {}) const override;
    QString text(int row, int column) const override;
    QColor rowTextColour(int row) const override;
    // Rows that compare equal keep the order of their ids.
    void sortByColumn(int column) override;

    qint64 idAt(int row) const;
    int rowOfId(qint64 id) const;
    // Adds a row at the end with the texts of every column, its id first.
    int appendRow(const QStringList &texts);
    void setText(int row, int column, const QString &text);
    void removeRowAt(int row);

private:
    QStringList rowTexts(int row) const;
    void readIdsOfAllRows() const;
    void readPageOf(int row) const;
    std::optional<std::vector<qint64>> storeOrder(int column) const;
    void applyOrder(std::vector<qint64> ids);

    BoundStatement m_condition;
    int m_count = 0;
    // The ids of the rows in their order; after a fill only those of the first page, until a
    // row further down is wanted.
    mutable std::vector<qint64> m_ids;
    mutable bool m_allIdsRead = true;
    mutable QHash<qint64, QStringList> m_read;
    QHash<qint64, QStringList> m_changed;
};
