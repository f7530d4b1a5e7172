/*
 * Lets SQLite compute the same sort keys the ledger list uses, so a query can order and filter
 * receipts in the store. The constructor sorts the listed ids once. addTo then takes the raw
 * sqlite3 handle and registers ledger_key and ledger_listed, passing this object as their user
 * data. Each call of ledger_key reads the cell's text, preferring the texts the list shows for the
 * id over the stored value. It then hands that text to resultKey, which turns it into an integer,
 * a double or a byte blob according to the column's kind.
 */
#include "LedgerSortKeys.h"

#include "Ledger.h"
#include "Receipt.h"
#include "data/Gbk.h"
#include "data/StoreConnection.h"
#include "data/TextNumber.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace
{

using ListComparison::Kind;

// Converts an SQLite argument to a QVariant; text and blob values both arrive here as UTF-8 bytes.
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
    const ListComparison::DateKey key = ListComparison::dateKey(text);
    std::array<unsigned char, 12> bytes{};
    int at = 0;
    for (int part : {key.year, key.month, key.day}) {
        // Flipping the sign bit makes signed values compare correctly as unsigned big-endian
        // bytes: -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000, so -1 sorts first. A part of 5 is
        // written as the bytes 80 00 00 05.
        const quint32 ordered = quint32(part) ^ 0x80000000u;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes[at++] = static_cast<unsigned char>(ordered >> shift);
    }
    return bytes;
}

// Returns an integer or a double for the numeric kinds, which SQLite compares by value. It returns
// a blob for dates and text, which SQLite compares byte by byte.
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
        sqlite3_result_blob(context, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case Kind::Text:
        break;
    }
    // Text sorts by its GBK encoding, the same bytes SortListModel compares in its text order.
    const QByteArray bytes = Gbk::encode(text);
    sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void ledgerKey(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // The user data is the LedgerSortKeys that addTo registered, so the object must outlive every
    // call made on that connection.
    const auto *keys = static_cast<const LedgerSortKeys *>(sqlite3_user_data(context));
    const QString text = keys->shownText(sqlite3_value_int64(arguments[0]), valueOf(arguments[1]));
    resultKey(context, keys->kind(), text);
}

void ledgerListed(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *keys = static_cast<const LedgerSortKeys *>(sqlite3_user_data(context));
    sqlite3_result_int(context, keys->isListed(sqlite3_value_int64(arguments[0])) ? 1 : 0);
}

sqlite3 *sqliteOf(const StoreConnection &store)
{
    const QVariant handle = store.nativeHandle();
    // Only a Qt SQL handle whose type name is "sqlite3*" is used; any other driver gives null, and
    // addTo then returns false.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

LedgerSortKeys::LedgerSortKeys(int column, Kind kind, const QHash<qint64, QStringList> &shown,
                               std::vector<qint64> listedIds)
    : m_column(column), m_kind(kind), m_shown(shown), m_listedIds(std::move(listedIds))
{
    // isListed uses binary_search, which needs the ids in ascending order; a duplicate id does no
    // harm.
    std::sort(m_listedIds.begin(), m_listedIds.end());
}

bool LedgerSortKeys::addTo(StoreConnection &store) const
{
    sqlite3 *db = sqliteOf(store);
    if (!db)
        return false;
    // SQLite takes its user data as a non-const pointer; both callbacks call only const members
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
    // A row the list shows with edited texts sorts by those texts; a column past the end of its
    // list gives empty text.
    const auto changed = m_shown.constFind(id);
    if (changed != m_shown.constEnd())
        return changed->value(m_column);
    const QString text = StoreCursor::textOf(stored);
    // Stored status values are turned into the wording the list shows, so they sort the same way
    // as on screen.
    return m_column == Ledger::Status ? ReceiptStatus::shownText(text) : text;
}

bool LedgerSortKeys::isListed(qint64 id) const
{
    return std::binary_search(m_listedIds.begin(), m_listedIds.end(), id);
}
