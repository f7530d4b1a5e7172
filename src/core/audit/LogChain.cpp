#include "LogChain.h"

#include "LogKey.h"
#include "OperationLog.h"

#include "core/base/Notices.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreSchema.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cstdio>

namespace
{

constexpr int FieldCount = 9;

// The hash of one row, fed field by field.
class LinkHasher
{
public:
    LinkHasher(const QByteArray &key, const QByteArray &previousHash)
    {
        crypto_generichash_init(&m_state, reinterpret_cast<const unsigned char *>(key.data()),
                                size_t(key.size()), crypto_generichash_BYTES);
        add(previousHash.data(), size_t(previousHash.size()));
    }

    void addField(const char *bytes, size_t size)
    {
        char length[24];
        const int written = std::snprintf(length, sizeof length, "%zu:", size);
        add(length, size_t(written));
        add(bytes, size);
        add(",", 1);
    }

    // As hex, as the log stores it.
    QByteArray hex()
    {
        unsigned char hash[crypto_generichash_BYTES];
        crypto_generichash_final(&m_state, hash, sizeof hash);
        return QByteArray(reinterpret_cast<const char *>(hash), sizeof hash).toHex();
    }

private:
    void add(const char *bytes, size_t size)
    {
        crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char *>(bytes), size);
    }

    crypto_generichash_state m_state;
};

void reportError(sqlite3 *handle)
{
    Notices::show({Notices::StoreRefused, QString(), Notice::Icon::Critical,
                   QString::fromUtf8(sqlite3_errmsg(handle))});
}

QString rowsStatement()
{
    return QStringLiteral("select %1, hash from OperationLog order by id")
        .arg(LogChain::hashedColumns());
}

// The rows of an SQLite store, read as the bytes SQLite keeps: a million rows are checked in
// about the time Qt's driver would take to turn them into texts.
std::optional<LogChain::Verdict> verifyFile(StoreConnection &store, const QByteArray &key)
{
    const QVariant native = store.nativeHandle();
    sqlite3 *handle = *static_cast<sqlite3 *const *>(native.constData());
    sqlite3_stmt *rows = nullptr;
    if (sqlite3_prepare_v2(handle, rowsStatement().toUtf8().constData(), -1, &rows, nullptr) !=
        SQLITE_OK) {
        reportError(handle);
        return std::nullopt;
    }
    LogChain::Verdict verdict;
    QByteArray previous;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
        LinkHasher hasher(key, previous);
        for (int column = 0; column < FieldCount; ++column)
            hasher.addField(reinterpret_cast<const char *>(sqlite3_column_text(rows, column)),
                            size_t(sqlite3_column_bytes(rows, column)));
        const QByteArray stored(
            reinterpret_cast<const char *>(sqlite3_column_text(rows, FieldCount)),
            sqlite3_column_bytes(rows, FieldCount));
        ++verdict.rowsChecked;
        if (hasher.hex() != stored) {
            for (int column = 0; column < FieldCount; ++column)
                verdict.firstBroken << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(rows, column)),
                    sqlite3_column_bytes(rows, column));
            break;
        }
        previous = stored;
    }
    const bool read = step == SQLITE_ROW || step == SQLITE_DONE;
    if (!read)
        reportError(handle);
    sqlite3_finalize(rows);
    if (!read)
        return std::nullopt;
    return verdict;
}

std::optional<LogChain::Verdict> verifyServer(StoreConnection &store, const QByteArray &key)
{
    StoreCursor rows = store.query(rowsStatement());
    if (!rows.isValid())
        return std::nullopt;
    LogChain::Verdict verdict;
    QString previous;
    QStringList fields;
    while (rows.next()) {
        fields.clear();
        for (int column = 0; column < FieldCount; ++column)
            fields << rows.text(column);
        const QString stored = rows.text(FieldCount);
        ++verdict.rowsChecked;
        if (LogChain::linkHash(key, previous, fields) != stored) {
            verdict.firstBroken = fields;
            break;
        }
        previous = stored;
    }
    return verdict;
}

} // namespace

namespace LogChain
{

QString hashedColumns()
{
    QStringList names;
    for (const StoreSchema::Column &column : StoreSchema::logTable().columns)
        names << QLatin1String(column.name);
    names.removeLast();
    return names.join(QStringLiteral(", "));
}

QString linkHash(const QByteArray &key, const QString &previousHash, const QStringList &fields)
{
    LinkHasher hasher(key, previousHash.toLatin1());
    for (const QString &field : fields) {
        const QByteArray bytes = field.toUtf8();
        hasher.addField(bytes.constData(), size_t(bytes.size()));
    }
    return QString::fromLatin1(hasher.hex());
}

QString Verdict::text() const
{
    if (intact())
        return QStringLiteral("记录完整");
    return QStringLiteral("第 %1 号记录不符：%2 %3 %4 %5")
        .arg(firstBroken.value(0), firstBroken.value(1), firstBroken.value(2),
             LogAction::label(firstBroken.value(4)), firstBroken.value(6))
        .trimmed();
}

std::optional<Verdict> verify(const DataSource::Entry &entry)
{
    StoreConnection store(entry);
    if (!store.readSnapshot())
        return std::nullopt;
    const std::optional<QStringList> rows =
        store.firstColumn(QStringLiteral("select count(*) from OperationLog"));
    if (!rows)
        return std::nullopt;
    if (rows->value(0) == QLatin1String("0"))
        return Verdict{};
    const std::optional<QByteArray> key = LogKey::forStore(store.entry(), false);
    if (!key)
        return std::nullopt;
    return store.entry().isServer() ? verifyServer(store, *key) : verifyFile(store, *key);
}

std::optional<Verdict> verifyWithKey(const DataSource::Entry &entry, const QByteArray &key)
{
    StoreConnection store(entry);
    if (!store.readSnapshot())
        return std::nullopt;
    return store.entry().isServer() ? verifyServer(store, key) : verifyFile(store, key);
}

} // namespace LogChain
