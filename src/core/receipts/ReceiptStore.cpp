/*
 * Makes each change to NewReceipt inside a transaction opened by OperationLog::beginRecorded. A
 * change reads the receipt's state, applies the statement, appends the log row, and commits only
 * when every step succeeded; an early false or nothing return leaves the transaction uncommitted.
 * Inserting also reads the next number from USER_SET row 1 and writes the defaults back in the
 * same transaction. readReceipt and receiptNumbers only read, without beginning a transaction.
 */
#include "ReceiptStore.h"

#include "core/audit/OperationLog.h"
#include "core/base/TextNumber.h"
#include "core/settings/StoredSettings.h"
#include "core/store/StoreConnection.h"

namespace
{

// A new receipt's values as stored, from NO to standby1.
QStringList storedValues(const Receipt &r)
{
    // This order must match the column list of the insert in insertedId.
    return {r.number,    r.dateTime,
            r.payer,     r.items,
            r.payModule, Money::text(r.amount),
            r.company,   r.payee,
            r.remark,    ReceiptStatus::NormalValue};
}

std::optional<qint64> insertedId(StoreConnection &store, const QStringList &values)
{
    StoreCursor inserted =
        store.query(QStringLiteral("insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle,"
                                   " money, company, Naccountant, remark, standby1)"
                                   " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning id"),
                    QVariantList(values.begin(), values.end()));
    // No returned row means no id for the new receipt; the caller treats it as a failed save.
    if (!inserted.next())
        return std::nullopt;
    return inserted.integer(0);
}

// The log's row for an action on a stored receipt, with its fields after the action.
bool logReceipt(StoreConnection &store, const QString &userName, const QString &action, qint64 id,
                const QString &fieldsBefore)
{
    // The state is read back after the change so the log holds the fields as stored; a receipt
    // that is not found makes the whole change fail.
    const OperationLog::ReceiptState after = OperationLog::receiptState(store, id);
    return after.found &&
           OperationLog::append(store, userName,
                                {action, id, after.number, fieldsBefore, after.fields});
}

// The date and payer of the first receipt that holds the number ("2026-12-01 张三"); empty when
// none does, nothing when the store could not be read.
std::optional<QString> holderOf(StoreConnection &store, const QString &number)
{
    StoreCursor holder = store.query(
        QStringLiteral("select Ndate, name from NewReceipt where NO = ? order by id limit 1"),
        {number});
    // An invalid cursor means the store could not be read, which differs from a number no receipt
    // holds.
    if (!holder.isValid())
        return std::nullopt;
    if (!holder.next())
        return QString();
    // left(10) keeps the date part of the stored date text.
    return QStringLiteral("%1 %2").arg(holder.text(0).left(10), holder.text(1));
}

bool deleteReceipt(const QString &userName, qint64 id)
{
    StoreConnection store;
    if (!OperationLog::beginRecorded(store))
        return false;
    const OperationLog::ReceiptState before = OperationLog::receiptState(store, id);
    // On a read failure nothing is committed and the caller stops deleting.
    if (!before.read)
        return false;
    // A receipt deleted meanwhile on another machine is gone as asked; nothing is recorded.
    if (!before.found)
        return true;
    // Short-circuit order: the log row is appended only after the delete succeeds, and the commit
    // happens only after the log row is added.
    return store.execute(QStringLiteral("delete from NewReceipt where id = ?"), {id}) &&
           OperationLog::append(store, userName,
                                {LogAction::Delete, id, before.number, before.fields, QString()}) &&
           store.commit();
}

} // namespace

namespace ReceiptStore
{

std::optional<Inserted> InsertReceipt(const QString &userName, Receipt r, StoredSettings defaults,
                                      const QString &givenNumber)
{
    StoreConnection store;
    // Holds the settings row (on SQLite the whole store) until the commit.
    if (!OperationLog::beginRecorded(store))
        return std::nullopt;
    // Read inside the transaction that holds the settings row, so two machines saving at once
    // cannot take the same next number.
    const std::optional<QStringList> next =
        store.firstColumn(QStringLiteral("select NOSet from USER_SET where id = 1"));
    if (!next)
        return std::nullopt;
    const QString storeNext = next->value(0);
    // The form's number counts as given only if the clerk left it as the form began and the store
    // has a next number; otherwise the number is kept as typed.
    const bool numberGiven = r.number == givenNumber && !storeNext.isEmpty();
    if (numberGiven)
        r.number = storeNext;
    std::optional<QString> holder = holderOf(store, r.number);
    // A number the store gives is skipped when a receipt already holds it; a typed one is not.
    while (numberGiven && holder && !holder->isEmpty()) {
        r.number = nextReceiptNumber(r.number);
        holder = holderOf(store, r.number);
    }
    if (!holder)
        return std::nullopt;
    // A typed number that is already held is reported with id 0 and its holder. Nothing is
    // inserted or committed.
    if (!holder->isEmpty())
        return Inserted{0, r.number, storeNext, *holder};
    const QStringList values = storedValues(r);
    const std::optional<qint64> id = insertedId(store, values);
    // furtherNumber keeps the next number from going back. If the store's next number is "0000020"
    // and "0000005" is typed, the next number stays "0000020"; if "0000030" is typed, it becomes
    // "0000031".
    defaults.nextNumber = furtherNumber(storeNext, nextReceiptNumber(r.number));
    // A failed insert, settings write, log row or commit returns nothing, so neither the receipt
    // nor the new next number is kept.
    if (!id || !SettingsWriter::saveFormDefaults(store, defaults) ||
        !OperationLog::append(
            store, userName,
            {LogAction::Save, *id, r.number, QString(), OperationLog::receiptFields(values)}) ||
        !store.commit())
        return std::nullopt;
    return Inserted{*id, r.number, defaults.nextNumber, QString()};
}

Stored readReceipt(qint64 id)
{
    StoreConnection store;
    StoreCursor row = store.query(QStringLiteral("select NO, Ndate, name, Nitems, payMoudle, money,"
                                                 " company, Naccountant, remark"
                                                 " from NewReceipt where id = ?"),
                                  {id});
    Stored stored;
    // read is false only when the query fails; found then comes from whether a row came back.
    stored.read = row.isValid();
    stored.found = row.next();
    if (!stored.found)
        return stored;
    stored.receipt = {row.text(0), row.text(1), row.text(2),
                      row.text(3), row.text(4), Money::fromText(row.text(5)).value_or(0),
                      row.text(6), row.text(7), row.text(8)};
    return stored;
}

std::optional<Updated> UpdateReceipt(const QString &userName, const QString &id, const Receipt &r,
                                     const StoredSettings &defaults)
{
    StoreConnection store;
    const qint64 receiptId = TextNumber::toInt64(id);
    if (!OperationLog::beginRecorded(store))
        return std::nullopt;
    const OperationLog::ReceiptState before = OperationLog::receiptState(store, receiptId);
    if (!before.read)
        return std::nullopt;
    // A default Updated has found false: the receipt is gone and nothing was changed.
    if (!before.found)
        return Updated{};
    // NO and standby1 are not in the set list, so the number and status stay as they are.
    if (!store.execute(
            QStringLiteral("update NewReceipt set Ndate = ?, name = ?, Nitems = ?, payMoudle = ?,"
                           " money = ?, company = ?, Naccountant = ?, remark = ? where id = ?"),
            {r.dateTime, r.payer, r.items, r.payModule, Money::text(r.amount), r.company, r.payee,
             r.remark, receiptId}))
        return std::nullopt;
    // NOSet is read again only to report where other machines have moved it; it is not written.
    const std::optional<QStringList> next =
        store.firstColumn(QStringLiteral("select NOSet from USER_SET where id = 1"));
    if (!next || !SettingsWriter::saveFormChoices(store, defaults) ||
        !logReceipt(store, userName, LogAction::Modify, receiptId, before.fields) ||
        !store.commit())
        return std::nullopt;
    return Updated{true, next->value(0)};
}

int deleteReceipts(const QString &userName, const QStringList &ids)
{
    int deleted = 0;
    for (const QString &id : ids) {
        // Each receipt is deleted in its own transaction, so deletions before a failure stay
        // committed.
        if (!deleteReceipt(userName, TextNumber::toInt64(id)))
            break;
        ++deleted;
    }
    return deleted;
}

bool setStatus(const QString &userName, const QString &id, const QString &status)
{
    StoreConnection store;
    const qint64 receiptId = TextNumber::toInt64(id);
    if (!OperationLog::beginRecorded(store))
        return false;
    const OperationLog::ReceiptState before = OperationLog::receiptState(store, receiptId);
    // Any status other than the voided value is logged as a restore.
    const QString action =
        status == ReceiptStatus::VoidedValue ? LogAction::Void : LogAction::Restore;
    // A receipt that was not found (or could not be read) gives false before any update runs.
    return before.found &&
           store.execute(QStringLiteral("update NewReceipt set standby1 = ? where id = ?"),
                         {status, receiptId}) &&
           logReceipt(store, userName, action, receiptId, before.fields) && store.commit();
}

bool recordPrinted(const QString &userName, const QList<qint64> &ids)
{
    StoreConnection store;
    if (!OperationLog::beginRecorded(store))
        return false;
    for (qint64 id : ids) {
        const OperationLog::ReceiptState printed = OperationLog::receiptState(store, id);
        // A read failure returns before the commit, so no print of the batch is recorded.
        if (!printed.read)
            return false;
        // A receipt deleted meanwhile on another machine left its print in the ledger's row.
        if (printed.found &&
            !OperationLog::append(
                store, userName, {LogAction::Print, id, printed.number, QString(), printed.fields}))
            return false;
    }
    // All the print rows are committed together, once.
    return store.commit();
}

std::optional<QStringList> receiptNumbers()
{
    StoreConnection store;
    return store.firstColumn(QStringLiteral("select NO from NewReceipt order by id"));
}

} // namespace ReceiptStore
