/*
 * Sorts an in-memory list by one column. sortByColumn first lets the base class flip or set the
 * direction, then sortedOrder builds one key per row and returns row indices in their new order,
 * and applyOrder moves the rows and remaps every persistent index so selections follow their rows.
 * The key type comes from the column's text in the second row: a list of fewer than two rows
 * always sorts as text.
 */
#include "SortListModel.h"

#include "core/base/Gbk.h"

#include "ListComparison.h"
#include "core/base/TextNumber.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <tuple>

namespace
{

using ListComparison::Kind;

bool dateBefore(const ListComparison::DateKey &a, const ListComparison::DateKey &b)
{
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

template <typename Key, typename Less>
std::vector<int> orderBy(const std::vector<Key> &keys, bool ascending, Less less)
{
    // Sorts indices rather than rows, so each key is built once per row and applyOrder can also
    // map old rows to new ones.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending swaps the arguments instead of reversing the result, so rows with equal keys keep
    // their original order in both directions.
    if (ascending)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[a], keys[b]); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[b], keys[a]); });
    return order;
}

template <typename Key, typename Make>
std::vector<Key> keysOf(const std::vector<QStringList> &rows, int column, Make make)
{
    // A row shorter than the column gives an empty text, which becomes the key for that row.
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const QStringList &row : rows)
        keys.push_back(make(row.value(column)));
    return keys;
}

} // namespace

int SortListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

void SortListModel::setRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SortListModel::clear()
{
    setRows({});
}

QString SortListModel::text(int row, int column) const
{
    // The row must be below rowCount; a missing column reads as an empty text.
    return m_rows[size_t(row)].value(column);
}

void SortListModel::sortByColumn(int column)
{
    chooseDirection(column);
    applyOrder(sortedOrder(column));
}

std::vector<int> SortListModel::sortedOrder(int column) const
{
    // Row 1, not row 0, is the sample for the whole column.
    const QString sample = m_rows.size() > 1 ? text(1, column) : QString();
    switch (ListComparison::guessKind(sample)) {
    case Kind::Integer:
        return orderBy(
            keysOf<qint64>(m_rows, column,
                           [](const QString &t) { return qint64(TextNumber::toInt(t)); }),
            ascending(), std::less<>());
    case Kind::Decimal:
        return orderBy(keysOf<double>(m_rows, column, TextNumber::toDouble), ascending(),
                       std::less<>());
    case Kind::Date:
        return orderBy(keysOf<ListComparison::DateKey>(m_rows, column, ListComparison::dateKey),
                       ascending(), dateBefore);
    case Kind::Text:
        break;
    }
    return orderBy(
        keysOf<QByteArray>(m_rows, column, [](const QString &t) { return Gbk::encode(t); }),
        ascending(), [](const QByteArray &a, const QByteArray &b) {
            // Bytes compare as unsigned, so the GBK lead bytes of Chinese characters, all 0x80 or
            // above, sort after ASCII text instead of before it.
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return uchar(x) < uchar(y); });
        });
}

void SortListModel::applyOrder(const std::vector<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // order[position] is the old row now at position: for order {2, 0, 1}, old row 2 becomes row
    // 0, old row 0 becomes row 1 and old row 1 becomes row 2.
    std::vector<int> newRowOf(order.size());
    std::vector<QStringList> rows;
    rows.reserve(order.size());
    for (size_t position = 0; position < order.size(); ++position) {
        newRowOf[order[position]] = int(position);
        rows.push_back(std::move(m_rows[order[position]]));
    }
    m_rows = std::move(rows);
    // The row count is unchanged, so index() accepts every new row computed from newRowOf.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << this->index(newRowOf[index.row()], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
