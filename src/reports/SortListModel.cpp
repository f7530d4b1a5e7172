/*
 * Holds the rows of a list in a table model, sorts them by a column and keeps per-index text
 * colours. sortByColumn picks the key kind from a sample cell and builds one key per row in
 * keysOf. orderBy then stable-sorts the row indices. applyOrder moves the rows into that order and
 * remaps persistent indexes so selections follow their rows. Colours are kept by index in
 * m_textColours, not in Row, so they stay put when rows move.
 */
#include "SortListModel.h"

#include "data/Gbk.h"

#include "ListComparison.h"
#include "data/TextNumber.h"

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
    // Sorts positions, not rows, so that applyOrder can move each row once. A descending sort
    // swaps the arguments rather than reversing the result, so equal keys keep their earlier order
    // in both directions.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    if (ascending)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[a], keys[b]); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[b], keys[a]); });
    return order;
}

template <typename Key, typename Make>
std::vector<Key> keysOf(const std::vector<SortListModel::Row> &rows, int column, Make make)
{
    std::vector<Key> keys;
    keys.reserve(rows.size());
    // A row with fewer texts than the column gets the key of an empty string.
    for (const SortListModel::Row &row : rows)
        keys.push_back(make(row.texts.value(column)));
    return keys;
}

} // namespace

const QColor SortListModel::EvenRowBackground(210, 231, 180);
const QColor SortListModel::OddRowBackground(255, 255, 255);

SortListModel::SortListModel(QObject *parent) : QAbstractTableModel(parent) {}

void SortListModel::setColumns(const QStringList &headings, const QList<Qt::Alignment> &alignments)
{
    beginResetModel();
    m_headings = headings;
    m_alignments = alignments;
    endResetModel();
}

void SortListModel::setHeaderText(int column, const QString &heading)
{
    // The column must be within the headings set by setColumns.
    m_headings[column] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int SortListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SortListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant SortListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(index.row(), index.column());
    case Qt::ForegroundRole: {
        const QColor colour = rowTextColour(index.row());
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::BackgroundRole:
        // The stripes follow the index, so they stay in place when rows are sorted.
        return index.row() % 2 == 0 ? EvenRowBackground : OddRowBackground;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_alignments.value(index.column(), Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SortListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headings.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SortListModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The largest item value is worked out again from the new rows; with no rows it is -1, so
    // unusedItemValue gives 0.
    m_largestItemValue = -1;
    for (const Row &row : m_rows)
        m_largestItemValue = std::max(m_largestItemValue, row.itemValue);
    endResetModel();
}

int SortListModel::insertRow(int row, const QStringList &texts, qint64 itemValue)
{
    // An out-of-range position is clamped: with 3 rows, -5 inserts at 0 and 100 inserts at 3.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, Row{texts, itemValue});
    m_largestItemValue = std::max(m_largestItemValue, itemValue);
    endInsertRows();
    return row;
}

void SortListModel::removeRowAt(int row)
{
    // The row must exist. m_largestItemValue is not lowered here, so a removed row's value is not
    // handed out again by unusedItemValue.
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void SortListModel::clear()
{
    setRows({});
}

const QString &SortListModel::text(int row, int column) const
{
    // Cells past the end of a row's texts read as this shared empty string, so callers always get
    // a valid reference.
    static const QString none;
    const QStringList &texts = m_rows[row].texts;
    return column < texts.size() ? texts[column] : none;
}

void SortListModel::setText(int row, int column, const QString &text)
{
    QStringList &texts = m_rows[row].texts;
    // The row's texts are extended with empty strings until the column exists.
    while (texts.size() <= column)
        texts.append(QString());
    texts[column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

qint64 SortListModel::unusedItemValue() const
{
    // One more than the largest value seen since the last setRows, so it differs from every
    // current row's value.
    return m_largestItemValue + 1;
}

void SortListModel::SetRowTextColour(int row, const QColor &colour)
{
    if (row < 0)
        return;
    // Colours may be set for indices past the last row; they are kept and show once a row reaches
    // that index. Missing entries are filled with 0, which has alpha 0 and so means no colour.
    if (size_t(row) >= m_textColours.size())
        m_textColours.resize(size_t(row) + 1, 0);
    m_textColours[row] = colour.rgba();
    if (row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::ForegroundRole});
}

void SortListModel::SetRowTextColours(const std::vector<QColor> &colours)
{
    if (m_textColours.size() < colours.size())
        m_textColours.resize(colours.size(), 0);
    // Only the first colours.size() indices are overwritten; any later indices keep their earlier
    // colours.
    std::transform(colours.begin(), colours.end(), m_textColours.begin(),
                   [](const QColor &colour) { return colour.rgba(); });
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
}

QColor SortListModel::rowTextColour(int row) const
{
    // Alpha 0 marks an index without a colour, and data() then leaves the foreground unset.
    if (size_t(row) >= m_textColours.size() || qAlpha(m_textColours[row]) == 0)
        return {};
    return QColor::fromRgba(m_textColours[row]);
}

void SortListModel::sortByColumn(int column)
{
    // A new column starts ascending; the same column again flips the direction.
    if (column == m_sortColumn) {
        m_ascending = !m_ascending;
    } else {
        m_ascending = true;
        m_sortColumn = column;
    }
    applyOrder(sortedOrder(column));
    emit sorted();
}

std::vector<int> SortListModel::sortedOrder(int column) const
{
    // The kind is guessed from the second row's cell. With fewer than two rows it is guessed from
    // an empty string.
    const QString sample = m_rows.size() > 1 ? text(1, column) : QString();
    switch (ListComparison::guessKind(sample)) {
    case Kind::Integer:
        return orderBy(
            keysOf<qint64>(m_rows, column,
                           [](const QString &t) { return qint64(TextNumber::toInt(t)); }),
            m_ascending, std::less<>());
    case Kind::Decimal:
        return orderBy(keysOf<double>(m_rows, column, TextNumber::toDouble), m_ascending,
                       std::less<>());
    case Kind::Date:
        return orderBy(keysOf<ListComparison::DateKey>(m_rows, column, ListComparison::dateKey),
                       m_ascending, dateBefore);
    case Kind::Text:
        break;
    }
    return orderBy(
        keysOf<QByteArray>(m_rows, column, [](const QString &t) { return Gbk::encode(t); }),
        m_ascending, [](const QByteArray &a, const QByteArray &b) {
            // Bytes are compared as unsigned, so GBK lead bytes (0x80 and up) sort after ASCII
            // rather than before it.
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return uchar(x) < uchar(y); });
        });
}

void SortListModel::applyOrder(const std::vector<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    std::vector<Row> rows;
    rows.reserve(order.size());
    for (size_t position = 0; position < order.size(); ++position) {
        // order maps a new position to an old row; newRowOf is its inverse. For order {2,0,1}, old
        // row 2 goes to 0, row 0 to 1, and row 1 to 2.
        newRowOf[order[position]] = int(position);
        rows.push_back(std::move(m_rows[order[position]]));
    }
    m_rows = std::move(rows);
    // Persistent indexes still hold the old row numbers here, so they are mapped through newRowOf
    // to follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << this->index(newRowOf[index.row()], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
