/*
 * Keeps the ledger's rows as a Qt item model over the NewReceipt table without reading the table
 * whole. A fill reads only the first page of ids and texts. readIdsOfAllRows fetches the other ids
 * once a later row, a lookup, an append, a removal or a sort needs them, and readPageOf reads
 * texts a page at a time into a bounded cache. Texts set by the program sit in m_changed and win
 * over read ones until the next fill. Sorting asks LedgerSortKeys for an id order and moves the
 * persistent indexes to match.
 */
#include "LedgerRows.h"

#include "Ledger.h"
#include "LedgerSortKeys.h"
#include "Receipt.h"

#include <algorithm>

namespace
{

// Relies on the columns of NewReceipt coming in the order of Ledger::Column; only the status is
// turned from its stored value into the text the list shows.
QStringList textsAt(const StoreCursor &cursor)
{
    QStringList texts;
    texts.reserve(Ledger::ColumnCount);
    for (int column = Ledger::Id; column < Ledger::Status; ++column)
        texts << cursor.text(column);
    texts << ReceiptStatus::shownText(cursor.text(Ledger::Status));
    return texts;
}

// The texts of a row whose receipt could not be read: its id and nothing else.
QStringList unreadTexts(qint64 id)
{
    QStringList texts(Ledger::ColumnCount);
    texts[Ledger::Id] = QString::number(id);
    return texts;
}

const QColor VoidedColour(255, 0, 0);
const QColor NormalColour(0, 0, 0);

} // namespace

bool LedgerRows::fill(StoreConnection &store, const BoundStatement &condition, int count)
{
    // Only the first page is read here, so filling a large range costs one page however many
    // receipts it has.
    StoreCursor cursor =
        store.query(QStringLiteral("select * from NewReceipt") + whereClause(condition.statement) +
                        QStringLiteral(" order by id limit ?"),
                    condition.values + QVariantList{PageSize});
    if (!cursor.isValid())
        return false;
    std::vector<qint64> ids;
    QHash<qint64, QStringList> read;
    while (cursor.next()) {
        const QStringList texts = textsAt(cursor);
        ids.push_back(texts[Ledger::Id].toLongLong());
        read.insert(ids.back(), texts);
    }
    // The model is reset only after the store was read, so a failed query returns above with the
    // old rows untouched.
    beginResetModel();
    m_condition = condition;
    // Fewer than a page back means the query returned the whole result: with 40 receipts, 40 ids
    // are read, every id is known and the count is 40. With 250 receipts and count 250, 100 ids
    // are read and 250 rows are shown, the other ids waiting for readIdsOfAllRows.
    m_allIdsRead = int(ids.size()) < PageSize;
    m_count = m_allIdsRead ? int(ids.size()) : std::max(count, PageSize);
    m_ids = std::move(ids);
    m_read = std::move(read);
    m_changed.clear();
    endResetModel();
    return true;
}

int LedgerRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QString LedgerRows::text(int row, int column) const
{
    return rowTexts(row).value(column);
}

QColor LedgerRows::rowTextColour(int row) const
{
    return text(row, Ledger::Status) == ReceiptStatus::VoidedText ? VoidedColour : NormalColour;
}

qint64 LedgerRows::idAt(int row) const
{
    // A row past the first page has no id yet until all ids are read.
    if (size_t(row) >= m_ids.size())
        readIdsOfAllRows();
    return m_ids[size_t(row)];
}

int LedgerRows::rowOfId(qint64 id) const
{
    readIdsOfAllRows();
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? -1 : int(found - m_ids.begin());
}

int LedgerRows::appendRow(const QStringList &texts)
{
    // All ids are read first, so the new row lands after every stored row and not after the first
    // page.
    readIdsOfAllRows();
    const qint64 id = texts.value(Ledger::Id).toLongLong();
    beginInsertRows({}, m_count, m_count);
    m_ids.push_back(id);
    // The texts live in m_changed, not in the read cache, so clearing that cache never loses them
    // before the next fill.
    m_changed.insert(id, texts);
    ++m_count;
    endInsertRows();
    return m_count - 1;
}

void LedgerRows::setText(int row, int column, const QString &text)
{
    // Changes a copy of the whole row and keeps it under the row's id, so it outlives page reads
    // and sorting.
    QStringList texts = rowTexts(row);
    texts[column] = text;
    m_changed.insert(idAt(row), texts);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void LedgerRows::removeRowAt(int row)
{
    // All ids are needed so that the row number maps to the right id in m_ids.
    readIdsOfAllRows();
    beginRemoveRows({}, row, row);
    const qint64 id = m_ids[size_t(row)];
    m_ids.erase(m_ids.begin() + row);
    m_changed.remove(id);
    m_read.remove(id);
    --m_count;
    endRemoveRows();
}

QStringList LedgerRows::rowTexts(int row) const
{
    const qint64 id = idAt(row);
    // Texts the program set come first; the read cache is consulted only for rows it never
    // touched.
    if (const auto changed = m_changed.constFind(id); changed != m_changed.constEnd())
        return *changed;
    if (!m_read.contains(id))
        readPageOf(row);
    return m_read.value(id);
}

void LedgerRows::readIdsOfAllRows() const
{
    if (m_allIdsRead)
        return;
    // The flag is set before the query, so a failed read is not retried until the next fill.
    m_allIdsRead = true;
    std::vector<qint64> ids;
    ids.reserve(size_t(m_count));
    StoreConnection store;
    // At most the rows counted at the fill: receipts saved since on other machines come with
    // the next fill.
    StoreCursor cursor =
        store.query(QStringLiteral("select id from NewReceipt") +
                        whereClause(m_condition.statement) + QStringLiteral(" order by id limit ?"),
                    m_condition.values + QVariantList{m_count});
    while (cursor.next())
        ids.push_back(cursor.integer(0));
    // Example: 250 rows were counted but the store now returns 245 ids. The known ids it lacks are
    // added after the others, and any rows still missing get id 0, so m_ids always holds m_count
    // entries.
    if (ids.size() < size_t(m_count)) {
        // Receipts deleted since on other machines, or a store that cannot be read, leave
        // rows with their ids only until the next fill.
        for (qint64 id : m_ids) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
        ids.resize(size_t(m_count), 0);
    }
    m_ids = std::move(ids);
}

void LedgerRows::readPageOf(int row) const
{
    // Rounds down to the start of the row's page: row 234 reads rows 200 to 299, or fewer at the
    // end of the list, skipping ids already cached or changed.
    const size_t first = size_t(row - row % PageSize);
    const size_t end = std::min(first + PageSize, m_ids.size());
    QVariantList ids;
    for (size_t at = first; at < end; ++at) {
        const qint64 id = m_ids[at];
        if (!m_read.contains(id) && !m_changed.contains(id))
            ids << id;
    }
    // When the cache would exceed KeptRows it is dropped whole rather than trimmed; only the page
    // being read is then refilled.
    if (m_read.size() + ids.size() > KeptRows)
        m_read.clear();
    // Marked as read before the store is asked, so that a message about the store does not
    // ask again while it repaints the list.
    for (const QVariant &id : ids)
        m_read.insert(id.toLongLong(), unreadTexts(id.toLongLong()));
    StoreConnection store;
    StoreCursor cursor = store.query(
        QStringLiteral("select * from NewReceipt where id in (%1)").arg(placeholders(ids.size())),
        ids);
    // Receipts the store no longer returns keep the id-only placeholder texts.
    while (cursor.next()) {
        const QStringList texts = textsAt(cursor);
        m_read.insert(texts[Ledger::Id].toLongLong(), texts);
    }
}

void LedgerRows::sortByColumn(int column)
{
    // The sort needs every id, since the store is asked to order all of them.
    readIdsOfAllRows();
    chooseDirection(column);
    if (const std::optional<std::vector<qint64>> order = storeOrder(column))
        applyOrder(*order);
}

std::optional<std::vector<qint64>> LedgerRows::storeOrder(int column) const
{
    if (m_ids.empty())
        return std::nullopt;
    // The comparison kind is guessed from the second row's text, or from an empty text when there
    // is at most one row.
    const LedgerSortKeys keys(column,
                              ListComparison::guessKind(m_count > 1 ? text(1, column) : QString()),
                              m_changed, m_ids);
    std::optional<std::vector<qint64>> order = keys.sortedIds(ascending());
    // Example: 10 listed ids, 8 returned by the store; the two missing ids are appended in their
    // current order after the sorted 8.
    if (order && order->size() < m_ids.size()) {
        // Rows whose receipts are no longer stored stay, after the others.
        std::vector<qint64> sorted = *order;
        std::sort(sorted.begin(), sorted.end());
        for (qint64 id : m_ids) {
            if (!std::binary_search(sorted.begin(), sorted.end(), id))
                order->push_back(id);
        }
    }
    return order;
}

void LedgerRows::applyOrder(std::vector<qint64> ids)
{
    // Persistent indexes are remapped by id: each old row gives its id from the old m_ids, which
    // is why m_ids is replaced only after the mapping.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    if (!before.isEmpty()) {
        std::vector<std::pair<qint64, int>> rowOfId;
        rowOfId.reserve(ids.size());
        for (size_t row = 0; row < ids.size(); ++row)
            rowOfId.emplace_back(ids[row], int(row));
        // Pairs sorted by id let lower_bound find an id's new row; pairing with 0 finds the first
        // entry with that id.
        std::sort(rowOfId.begin(), rowOfId.end());
        for (const QModelIndex &index : before) {
            const qint64 id = m_ids[size_t(index.row())];
            const auto found =
                std::lower_bound(rowOfId.begin(), rowOfId.end(), std::make_pair(id, 0));
            after << this->index(found->second, index.column());
        }
    }
    m_ids = std::move(ids);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
