/*
 * Checks the operation log's keyed hash chain and combines the result with the remembered head and
 * the receipt replay into one Verdict. verify opens a read snapshot, then chainOf picks a path: a
 * server that keeps the log runs its own check function; otherwise each row is hashed again here,
 * through SQLite's own API for a file or through cursor texts for a server. Both paths feed
 * LinkHasher with the same field encoding, so linkHash and verifyFile give the same hash for the
 * same row. For a file, the chain result is then set against LogHead and LogReplay, and an intact
 * verdict moves the remembered head forward. verifyWithKey and verifyWithKeyOn check the chain
 * alone, with a key the caller gives.
 */
#include "LogChain.h"

#include "LogHead.h"
#include "LogKey.h"
#include "LogReplay.h"
#include "OperationLog.h"

#include "core/base/Notices.h"
#include "core/store/ServerLogSchema.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreSchema.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cstdio>

namespace
{

// Must match the number of names hashedColumns yields: readers take result columns 0 to 8 as the
// hashed fields and column 9 as the stored hash.
constexpr int FieldCount = 9;

// The hash of one row, fed field by field.
class LinkHasher
{
public:
    // The previous hash goes in first as the raw bytes of its hex text, with no length prefix; for
    // the first row it is empty and adds nothing.
    LinkHasher(const QByteArray &key, const QByteArray &previousHash)
    {
        crypto_generichash_init(&m_state, reinterpret_cast<const unsigned char *>(key.data()),
                                size_t(key.size()), crypto_generichash_BYTES);
        add(previousHash.data(), size_t(previousHash.size()));
    }

    // Each field adds "<length>:<bytes>,", so "abc" adds "3:abc," and an empty field adds "0:,";
    // the prefix keeps "ab","c" from hashing like "a","bc". Twenty-four characters hold the
    // longest size_t in decimal plus the colon and the terminator.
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
        // Finalising consumes the state, so each hasher yields one hash: 32 bytes, 64 hex
        // characters.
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

// Shows SQLite's latest message for the handle as a critical notice.
void reportError(sqlite3 *handle)
{
    Notices::show({Notices::StoreRefused, QString(), Notice::Icon::Critical,
                   QString::fromUtf8(sqlite3_errmsg(handle))});
}

// Oldest id first, because each row's hash depends on the row before it.
QString rowsStatement()
{
    return QStringLiteral("select %1, hash from OperationLog order by id")
        .arg(LogChain::hashedColumns());
}

// The rows of an SQLite store, read as the bytes SQLite keeps: a million rows are checked in
// about the time Qt's driver would take to turn them into texts.
std::optional<LogChain::Verdict> verifyFile(StoreConnection &store, const QByteArray &key)
{
    // The connection's handle is only borrowed; just the statement made here is finalized.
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
    // A NULL column gives a null pointer and zero bytes, so it hashes like an empty text.
    while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
        // Each row is keyed on the previous row's stored hash, not a recomputed one, so the break
        // is reported at the first row whose own hash does not match.
        LinkHasher hasher(key, previous);
        for (int column = 0; column < FieldCount; ++column)
            hasher.addField(reinterpret_cast<const char *>(sqlite3_column_text(rows, column)),
                            size_t(sqlite3_column_bytes(rows, column)));
        const QByteArray stored(
            reinterpret_cast<const char *>(sqlite3_column_text(rows, FieldCount)),
            sqlite3_column_bytes(rows, FieldCount));
        ++verdict.rowsChecked;
        // Rows 1 to 4 matching and row 5 altered gives rowsChecked 5 with row 5's fields in
        // firstBroken; later rows are not read.
        if (hasher.hex() != stored) {
            for (int column = 0; column < FieldCount; ++column)
                verdict.firstBroken << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(rows, column)),
                    sqlite3_column_bytes(rows, column));
            break;
        }
        previous = stored;
    }
    // SQLITE_ROW here means the loop stopped at a broken row; any code other than ROW or DONE is a
    // read error, reported before the statement is finalized.
    const bool read = step == SQLITE_ROW || step == SQLITE_DONE;
    if (!read)
        reportError(handle);
    sqlite3_finalize(rows);
    if (!read)
        return std::nullopt;
    return verdict;
}

// Hashes with linkHash, which encodes each cursor text as UTF-8 again. A query that cannot run
// gives nothing.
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

// The chain as the server checks it with its own key, and what its head says the log held.
std::optional<LogChain::Verdict> verifyKeptByServer(StoreConnection &store)
{
    // One result row: rows checked, the id of the first broken row or NULL, how many rows the
    // server's head counts, and when the log held them.
    StoreCursor result =
        store.query(QStringLiteral("select * from %1()").arg(ServerLogSchema::VerifyFunction));
    if (!result.isValid() || !result.next())
        return std::nullopt;
    LogChain::Verdict verdict;
    verdict.rowsChecked = result.integer(0);
    const qint64 headRows = result.integer(2);
    // The broken row is read again by id so firstBroken has the same fields as the local paths
    // give.
    if (!result.value(1).isNull()) {
        StoreCursor broken = store.query(QStringLiteral("select %1 from OperationLog where id = ?")
                                             .arg(LogChain::hashedColumns()),
                                         {result.integer(1)});
        if (!broken.isValid() || !broken.next())
            return std::nullopt;
        for (int column = 0; column < FieldCount; ++column)
            verdict.firstBroken << broken.text(column);
    } else if (verdict.rowsChecked < headRows) {
        verdict.rowsMissing = headRows - verdict.rowsChecked;
        verdict.fullAt = result.text(3);
    }
    return verdict;
}

// Compares a ledger file's log with the head remembered for it.
bool compareWithHead(StoreConnection &store, LogChain::Verdict &verdict)
{
    // fullAt is copied only when something was found, so an intact verdict keeps it empty. False
    // makes verify return nothing.
    const std::optional<LogHead::Findings> findings = LogHead::compare(store);
    if (!findings)
        return false;
    verdict.rowsMissing = findings->rowsMissing;
    verdict.endReplaced = findings->endReplaced;
    if (findings->any())
        verdict.fullAt = findings->fullAt;
    return true;
}

std::optional<LogChain::Verdict> chainOf(StoreConnection &store)
{
    if (store.serverKeepsLog())
        return verifyKeptByServer(store);
    const std::optional<QStringList> rows =
        store.firstColumn(QStringLiteral("select count(*) from OperationLog"));
    if (!rows)
        return std::nullopt;
    // No rows: a new ledger, or a log deleted whole; the head says which.
    if (rows->value(0) == QLatin1String("0"))
        return LogChain::Verdict{};
    // A check never makes a key; a missing one shows a notice and gives nothing.
    const std::optional<QByteArray> key = LogKey::forStore(store.entry(), false);
    if (!key)
        return std::nullopt;
    return store.entry().isServer() ? verifyServer(store, *key) : verifyFile(store, *key);
}

} // namespace

namespace LogChain
{

// Drops the schema's last column, which is taken to be the hash.
QString hashedColumns()
{
    QStringList names;
    for (const StoreSchema::Column &column : StoreSchema::logTable().columns)
        names << QLatin1String(column.name);
    names.removeLast();
    return names.join(QStringLiteral(", "));
}

// Hex hashes are ASCII, so toLatin1 gives the same bytes verifyFile reads from the hash column.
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
    // A ledger changed behind the program's back can differ in every receipt: the first few are
    // named, the rest counted.
    constexpr qsizetype NamedDifferences = 20;
    // Uses fields 0, 1, 2, the label of 4 and 6; trimmed because empty fields leave trailing
    // spaces.
    QStringList findings;
    if (!firstBroken.isEmpty())
        findings << QStringLiteral("第 %1 号记录不符：%2 %3 %4 %5")
                        .arg(firstBroken.value(0), firstBroken.value(1), firstBroken.value(2),
                             LogAction::label(firstBroken.value(4)), firstBroken.value(6))
                        .trimmed();
    // Only the first 16 characters of fullAt are shown.
    const QString when = fullAt.left(16);
    if (rowsMissing > 0)
        findings << QStringLiteral("记录比 %1 时少了 %2 条").arg(when).arg(rowsMissing);
    if (endReplaced)
        findings << QStringLiteral("记录的最后几条与 %1 时不同").arg(when);
    // With 25 differences, 20 are listed and one line counts the other 5.
    findings << ledgerDifferences.mid(0, NamedDifferences);
    if (ledgerDifferences.size() > NamedDifferences)
        findings << QStringLiteral("……另有 %1 张收据与记录不符")
                        .arg(ledgerDifferences.size() - NamedDifferences);
    return findings.join(QLatin1Char('\n'));
}

std::optional<Verdict> verify(const DataSource::Entry &entry)
{
    // When the read snapshot cannot be opened nothing is returned and nothing is read.
    StoreConnection store(entry);
    if (!store.readSnapshot())
        return std::nullopt;
    std::optional<Verdict> verdict = chainOf(store);
    // The head is compared for files only; a server answers with its own head in
    // verifyKeptByServer.
    if (!verdict || (!entry.isServer() && !compareWithHead(store, *verdict)))
        return std::nullopt;
    const std::optional<QStringList> differences = LogReplay::differences(store);
    if (!differences)
        return std::nullopt;
    verdict->ledgerDifferences = *differences;
    // What was seen whole is the mark the next check compares with.
    if (verdict->intact())
        LogHead::rememberNow(entry);
    return verdict;
}

// Chain only: no head comparison, no replay, and the remembered head is not moved.
std::optional<Verdict> verifyWithKey(const DataSource::Entry &entry, const QByteArray &key)
{
    StoreConnection store(entry);
    if (!store.readSnapshot())
        return std::nullopt;
    return verifyWithKeyOn(store, key);
}

std::optional<Verdict> verifyWithKeyOn(StoreConnection &store, const QByteArray &key)
{
    // The given key is used even on a server that keeps the log.
    return store.entry().isServer() ? verifyServer(store, key) : verifyFile(store, key);
}

} // namespace LogChain
