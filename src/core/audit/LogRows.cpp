#include "LogRows.h"

#include "OperationLog.h"

#include "core/store/StoreDialect.h"

#include <algorithm>
#include <iterator>

namespace
{

// The list's columns as stored, in the order of LogRows::Column.
const char *const ColumnNames[] = {"id",     "loggedAt",  "userName",     "machine",
                                   "action", "receiptNo", "fieldsBefore", "fieldsAfter"};
const QString Columns = QStringList(std::begin(ColumnNames), std::end(ColumnNames)).join(", ");

QStringList textsAt(const StoreCursor &cursor)
{
    QStringList texts;
    for (int column = 0; column < LogRows::ColumnCount; ++column)
        texts << cursor.text(column);
    texts[LogRows::Action] = LogAction::label(texts[LogRows::Action]);
    return texts;
}

} // namespace

BoundStatement LogFilter::condition() const
{
    QStringList parts;
    QVariantList values;
    const auto add = [&parts, &values](const QString &part, const QVariant &value) {
        parts << part;
        values << value;
    };
    if (firstDay.isValid())
        add(QStringLiteral("loggedAt >= ?"), firstDay.toString(Qt::ISODate));
    if (lastDay.isValid())
        add(QStringLiteral("loggedAt < ?"), lastDay.addDays(1).toString(Qt::ISODate));
    if (!userName.isEmpty())
        add(QStringLiteral("userName = ?"), userName);
    if (!action.isEmpty())
        add(QStringLiteral("action = ?"), action);
    if (!receiptNumber.isEmpty())
        add(QStringLiteral("receiptNo = ?"), receiptNumber);
    return {parts.join(QStringLiteral(" and ")), values};
}

bool LogRows::fill(const LogFilter &filter)
{
    const BoundStatement condition = filter.condition();
    StoreConnection store;
    if (!store.readSnapshot())
        return false;
    // The count, the newest id and the first page are read from one snapshot. Rows logged after
    // it, on any machine, come with the next fill: the later reads are bound by that newest id,
    // so the list keeps the rows it counted, in its order, however far it is scrolled.
    const std::optional<QStringList> newest =
        store.firstColumn(QStringLiteral("select coalesce(max(id), 0) from OperationLog"));
    StoreCursor counted = store.query(QStringLiteral("select count(*) from OperationLog") +
                                          whereClause(condition.statement),
                                      condition.values);
    if (!newest || !counted.next())
        return false;
    const int count = int(counted.integer(0));
    StoreCursor first =
        store.query(QStringLiteral("select %1 from OperationLog").arg(Columns) +
                        whereClause(condition.statement) + orderBy() + QStringLiteral(" limit ?"),
                    condition.values + QVariantList{PageSize});
    if (!first.isValid())
        return false;
    std::vector<qint64> ids;
    QHash<qint64, QStringList> read;
    while (first.next()) {
        const QStringList texts = textsAt(first);
        ids.push_back(texts[Id].toLongLong());
        read.insert(ids.back(), texts);
    }
    beginResetModel();
    m_condition = condition;
    m_condition.statement +=
        QLatin1String(condition.statement.isEmpty() ? "" : " and ") + QStringLiteral("id <= ?");
    m_condition.values << newest->value(0).toLongLong();
    m_count = std::max(count, int(ids.size()));
    m_allIdsRead = int(ids.size()) == m_count;
    m_ids = std::move(ids);
    m_read = std::move(read);
    endResetModel();
    return true;
}

int LogRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QString LogRows::text(int row, int column) const
{
    if (row < 0 || row >= m_count)
        return {};
    if (size_t(row) >= m_ids.size())
        readAllIds();
    const qint64 id = m_ids[size_t(row)];
    if (!m_read.contains(id))
        readPageOf(row);
    return m_read.value(id).value(column);
}

void LogRows::sortByColumn(int column)
{
    chooseDirection(column);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_allIdsRead = false;
    readAllIds();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString LogRows::orderBy() const
{
    if (sortColumn() < 0)
        return QStringLiteral(" order by id desc");
    const QString column = QLatin1String(ColumnNames[sortColumn()]);
    const QString direction = ascending() ? QStringLiteral(" asc") : QStringLiteral(" desc");
    // Rows that compare equal stay newest first.
    return QStringLiteral(" order by ") +
           (sortColumn() == Id ? column : StoreDialect::inByteOrder(column)) + direction +
           QStringLiteral(", id desc");
}

void LogRows::readAllIds() const
{
    if (m_allIdsRead)
        return;
    m_allIdsRead = true;
    StoreConnection store;
    // At most the rows counted at the fill: rows logged since come with the next fill.
    StoreCursor cursor =
        store.query(QStringLiteral("select id from OperationLog") +
                        whereClause(m_condition.statement) + orderBy() + QStringLiteral(" limit ?"),
                    m_condition.values + QVariantList{m_count});
    std::vector<qint64> ids;
    ids.reserve(size_t(m_count));
    while (cursor.next())
        ids.push_back(cursor.integer(0));
    // A store that could not be read leaves empty rows until the next fill.
    ids.resize(size_t(m_count), 0);
    m_ids = std::move(ids);
}

void LogRows::readPageOf(int row) const
{
    const size_t first = size_t(row - row % PageSize);
    const size_t end = std::min(first + PageSize, m_ids.size());
    QVariantList ids;
    for (size_t at = first; at < end; ++at) {
        if (!m_read.contains(m_ids[at]))
            ids << m_ids[at];
    }
    if (ids.isEmpty())
        return;
    if (m_read.size() + ids.size() > KeptRows)
        m_read.clear();
    // Marked as read before the store is asked, so that a message about the store does not
    // ask again while it repaints the list.
    for (const QVariant &id : ids)
        m_read.insert(id.toLongLong(), QStringList(ColumnCount));
    StoreConnection store;
    StoreCursor cursor = store.query(QStringLiteral("select %1 from OperationLog where id in (%2)")
                                         .arg(Columns, placeholders(ids.size())),
                                     ids);
    while (cursor.next()) {
        const QStringList texts = textsAt(cursor);
        m_read.insert(texts[Id].toLongLong(), texts);
    }
}
