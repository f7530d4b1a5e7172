/*
 * Has the store compute the order of the ledger rows for one column and hands back the sorted ids.
 * On a local SQLite file it registers two functions on the connection that call back into this
 * object, one giving each row's key and one telling whether an id is listed. On the server it
 * builds PostgreSQL expressions that rebuild the shown text and derive the same keys. Both paths
 * restrict the query to the listed ids and break ties by ascending id. The hash of changed texts
 * is held by reference, so the caller's hash must outlive the object.
 */
#include "LedgerSortKeys.h"

#include "Ledger.h"
#include "Receipt.h"
#include "core/base/Gbk.h"
#include "core/base/TextNumber.h"
#include "core/store/DataSource.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace
{

using ListComparison::Kind;

// SQLite text and blob values both come back as UTF-8 strings.
QVariant valueOf(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_NULL:
        return QVariant();
    default:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_value_blob(value)),
                                 sqlite3_value_bytes(value));
    }
}

// Year, month and day as twelve bytes whose byte order is their numeric order.
std::array<unsigned char, 12> dateBytes(const QString &text)
{
    // The sign bit of each part is flipped so that the big-endian bytes compare like signed
    // numbers: -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000, so negatives sort first when SQLite
    // compares the blobs byte by byte.
    const ListComparison::DateKey key = ListComparison::dateKey(text);
    std::array<unsigned char, 12> bytes{};
    int at = 0;
    for (int part : {key.year, key.month, key.day}) {
        const quint32 ordered = quint32(part) ^ 0x80000000u;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes[at++] = static_cast<unsigned char>(ordered >> shift);
    }
    return bytes;
}

void resultKey(sqlite3_context *context, Kind kind, const QString &text)
{
    switch (kind) {
    case Kind::Integer:
        sqlite3_result_int64(context, TextNumber::toInt(text));
        return;
    case Kind::Decimal:
        sqlite3_result_double(context, TextNumber::toDouble(text));
        return;
    case Kind::Date: {
        const auto bytes = dateBytes(text);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the array is local and goes when the
        // function returns.
        sqlite3_result_blob(context, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case Kind::Text:
        break;
    }
    // Text keys are the GBK bytes as a blob, so SQLite's bytewise blob comparison gives GBK order.
    const QByteArray bytes = Gbk::encode(text);
    sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void ledgerKey(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // The user data is the LedgerSortKeys pointer registered in addTo; the arguments are the id
    // and the stored value of the sorted column.
    const auto *keys = static_cast<const LedgerSortKeys *>(sqlite3_user_data(context));
    const QString text = keys->shownText(sqlite3_value_int64(arguments[0]), valueOf(arguments[1]));
    resultKey(context, keys->kind(), text);
}

void ledgerListed(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *keys = static_cast<const LedgerSortKeys *>(sqlite3_user_data(context));
    sqlite3_result_int(context, keys->isListed(sqlite3_value_int64(arguments[0])) ? 1 : 0);
}

// The ledger's columns are the receipt table's, in its order (the first table of the store).
QString storedColumn(int column)
{
    // Takes the column name by the ledger column's index, so the two orders must agree.
    return QLatin1String(StoreSchema::tables().first().columns[column].name);
}

QString direction(bool ascending)
{
    return ascending ? QStringLiteral("asc") : QStringLiteral("desc");
}

// On the server: the column's text as the list shows it.
QString shownExpression(int column, QVariantList &values)
{
    // Values this expression binds are appended to `values` in the order of its placeholders.
    const QString name = storedColumn(column);
    switch (column) {
    case Ledger::Id:
        return QStringLiteral("id::text");
    case Ledger::Amount:
        return QStringLiteral("coalesce(money::text, '')");
    case Ledger::Status:
        values << ReceiptStatus::NormalValue << ReceiptStatus::NormalText
               << ReceiptStatus::VoidedValue << ReceiptStatus::VoidedText;
        return QStringLiteral(
            "case coalesce(standby1, '') when ? then ? when ? then ? else '' end");
    default:
        return QStringLiteral("coalesce(%1, '')").arg(name);
    }
}

// On the server: the whole number at the start of a text, in the range of an int.
QString leadingInteger(const QString &text)
{
    // The match is read as numeric before clamping, so a digit run too long for an int clamps
    // instead of failing: '  42abc' gives 42, 'abc' gives 0, '99999999999' gives 2147483647.
    return QStringLiteral("least(greatest(coalesce(substring(%1 from"
                          " '^[ \t\n\v\f\r]*([+-]?[0-9]+)')::numeric, 0), -2147483648),"
                          " 2147483647)")
        .arg(text);
}

QString leadingDecimal(const QString &text)
{
    // Accepts forms such as '3', '3.' and '.5'; a text with no leading number gives 0.
    return QStringLiteral("coalesce(substring(%1 from"
                          " '^[ \t\n\v\f\r]*([+-]?([0-9]+([.][0-9]*)?|[.][0-9]+))')::float8, 0)")
        .arg(text);
}

// Year, month and day of a text written with 年, 月 and 日; a part whose mark is missing is 0.
QStringList dateParts(const QString &text)
{
    // The month is looked for only after 年 and the day only after 月: a text with 年 but no 月 gives
    // its year, then 0 and 0.
    const QString afterYear = QStringLiteral("substr(%1, strpos(%1, '年') + 1)").arg(text);
    const QString afterMonth = QStringLiteral("substr(%1, strpos(%1, '月') + 1)").arg(afterYear);
    return {
        QStringLiteral("case when strpos(%1, '年') > 0 then %2 else 0 end")
            .arg(text, leadingInteger(QStringLiteral("left(%1, strpos(%1, '年') - 1)").arg(text))),
        QStringLiteral("case when strpos(%1, '年') > 0 and strpos(%2, '月') > 0 then %3 else 0 end")
            .arg(text, afterYear, leadingInteger(afterYear)),
        QStringLiteral("case when strpos(%1, '月') > 0 and strpos(%2, '日') > 0 then %3 else 0 end")
            .arg(afterYear, afterMonth, leadingInteger(afterMonth))};
}

sqlite3 *sqliteOf(const StoreConnection &store)
{
    const QVariant handle = store.nativeHandle();
    // Only a SQLite connection hands back a handle of that type; any other store gives null, and
    // the SQLite functions are not added.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

LedgerSortKeys::LedgerSortKeys(int column, Kind kind, const QHash<qint64, QStringList> &shown,
                               std::vector<qint64> listedIds)
    : m_column(column), m_kind(kind), m_shown(shown), m_listedIds(std::move(listedIds))
{
    // Sorted so that isListed can use binary_search and the first and last ids bound the range
    // queried.
    std::sort(m_listedIds.begin(), m_listedIds.end());
}

std::optional<std::vector<qint64>> LedgerSortKeys::sortedIds(bool ascending) const
{
    // No listed rows is an empty order, not a failure.
    if (m_listedIds.empty())
        return std::vector<qint64>();
    StoreConnection store;
    if (!store.isOpen())
        return std::nullopt;
    StoreCursor cursor;
    if (!DataSource::current().isServer()) {
        const BoundStatement order = fileStatement(ascending);
        // If the functions cannot be added, the cursor stays invalid and the result below is
        // nothing.
        if (addTo(store))
            cursor = store.query(order.statement, order.values);
    } else if (m_kind == Kind::Text) {
        // The server's GBK conversion fails on a character GBK lacks; only then the slower
        // function that writes such a character as the program does is asked.
        const BoundStatement order =
            serverStatement(ascending, QStringLiteral("convert_to(shown, 'GBK')"));
        // tryQuery is used so that a failed conversion can be retried with the other function
        // below.
        cursor = store.tryQuery(order.statement, order.values);
        if (!cursor.isValid()) {
            const BoundStatement slower =
                serverStatement(ascending, QStringLiteral("zhelvo_gbk(shown)"));
            cursor = store.query(slower.statement, slower.values);
        }
    } else {
        const BoundStatement order = serverStatement(ascending, QString());
        cursor = store.query(order.statement, order.values);
    }
    if (!cursor.isValid())
        return std::nullopt;
    std::vector<qint64> ids;
    ids.reserve(m_listedIds.size());
    while (cursor.next())
        ids.push_back(cursor.integer(0));
    return ids;
}

bool LedgerSortKeys::everyIdBetween() const
{
    // Example: listed ids 5 to 9, five of them: 9 - 5 + 1 = 5, so the between range alone selects
    // exactly them. Expects a non-empty list.
    return quint64(m_listedIds.back() - m_listedIds.front()) + 1 == m_listedIds.size();
}

BoundStatement LedgerSortKeys::fileStatement(bool ascending) const
{
    // The stored column is passed to ledger_key so the function can turn it into the shown text;
    // id after the key keeps equal rows in id order.
    return {QStringLiteral("select id from NewReceipt where id between ? and ?%1"
                           " order by ledger_key(id, %2) %3, id")
                .arg(everyIdBetween() ? QString() : QStringLiteral(" and ledger_listed(id)"),
                     storedColumn(m_column), direction(ascending)),
            {m_listedIds.front(), m_listedIds.back()}};
}

BoundStatement LedgerSortKeys::serverStatement(bool ascending, const QString &textKey) const
{
    BoundStatement order;
    // The rows shown with changed texts, then every other row as stored.
    QString shown = shownExpression(m_column, order.values);
    if (!m_shown.isEmpty()) {
        QString changedTexts = QStringLiteral("case id");
        QVariantList changedValues;
        for (auto changed = m_shown.constBegin(); changed != m_shown.constEnd(); ++changed) {
            changedTexts += QStringLiteral(" when ? then ?");
            changedValues << changed.key() << changed.value().value(m_column);
        }
        shown = changedTexts + QStringLiteral(" else %1 end").arg(shown);
        // The changed-text placeholders come first in the select, so their values go before those
        // of the shown expression.
        order.values = changedValues + order.values;
    }
    order.values << m_listedIds.front() << m_listedIds.back();
    QString listed;
    if (!everyIdBetween()) {
        QStringList ids;
        for (qint64 id : m_listedIds)
            ids << QString::number(id);
        // The ids are bound as one array literal such as '{3,7,12}', whatever their number.
        listed = QStringLiteral(" and id = any(?::bigint[])");
        order.values << QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')));
    }
    QStringList keys;
    switch (m_kind) {
    case Kind::Integer:
        keys << leadingInteger(QStringLiteral("shown"));
        break;
    case Kind::Decimal:
        keys << leadingDecimal(QStringLiteral("shown"));
        break;
    case Kind::Date:
        // Dates give three keys, year, month and day, each sorted in the chosen direction.
        keys << dateParts(QStringLiteral("shown"));
        break;
    case Kind::Text:
        keys << textKey;
        break;
    }
    for (QString &key : keys)
        key += QLatin1Char(' ') + direction(ascending);
    // The trailing id has no direction, so ties stay in ascending id order for both directions.
    order.statement = QStringLiteral("select id from (select id, %1 as shown from NewReceipt"
                                     " where id between ? and ?%2) as listed order by %3, id")
                          .arg(shown, listed, keys.join(QStringLiteral(", ")));
    return order;
}

bool LedgerSortKeys::addTo(StoreConnection &store) const
{
    sqlite3 *db = sqliteOf(store);
    if (!db)
        return false;
    // SQLite keeps this pointer as the functions' user data; the functions reach this object
    // through it.
    void *self = const_cast<LedgerSortKeys *>(this);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function_v2(db, "ledger_key", 2, flags, self, ledgerKey, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "ledger_listed", 1, flags, self, ledgerListed, nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
}

QString LedgerSortKeys::shownText(qint64 id, const QVariant &stored) const
{
    const auto changed = m_shown.constFind(id);
    // A changed row's texts win over the stored value, matching what the list shows.
    if (changed != m_shown.constEnd())
        return changed->value(m_column);
    const QString text = StoreCursor::textOf(stored);
    // Status is shown as text, so it sorts by the shown text and not by the stored value.
    return m_column == Ledger::Status ? ReceiptStatus::shownText(text) : text;
}

bool LedgerSortKeys::isListed(qint64 id) const
{
    return std::binary_search(m_listedIds.begin(), m_listedIds.end(), id);
}
