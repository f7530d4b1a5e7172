/*
 * Runs the statements on NewReceipt, each over its own StoreConnection.
 */
#include "ReceiptStore.h"

#include "data/StoreConnection.h"
#include "data/StoredSettings.h"
#include "data/TextNumber.h"

namespace
{

// Amounts are stored with two decimals, as the form shows them.
double storedAmount(const QString &amountText)
{
    // The amount is rounded to two decimals through text: "7.126" becomes "7.13", and "3.5" is
    // stored as 3.5.
    return QString::number(TextNumber::toDouble(amountText), 'f', 2).toDouble();
}

} // namespace

namespace ReceiptStore
{

std::optional<qint64> InsertReceipt(const Receipt &r, const StoredSettings &defaults)
{
    StoreConnection store;
    // The insert and the defaults share one transaction. Any step that fails returns nothing
    // without reaching commit.
    if (!store.transaction())
        return std::nullopt;
    if (!store.execute(QStringLiteral("insert into NewReceipt (NO, Ndate, name, Nitems,"
                                      " payMoudle, money, company, Naccountant, remark, standby1)"
                                      " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {r.number, r.dateTime, r.payer, r.items, r.payModule, storedAmount(r.amount),
                        r.company, r.payee, r.remark, ReceiptStatus::NormalValue}))
        return std::nullopt;
    // The id is read right after the insert, on the same connection, before the defaults are
    // written.
    const qint64 id = store.lastInsertId();
    if (!SettingsWriter::saveFormDefaults(store, defaults) || !store.commit())
        return std::nullopt;
    return id;
}

bool UpdateReceipt(const QString &id, const Receipt &r, const StoredSettings &defaults)
{
    StoreConnection store;
    return store.transaction() &&
           store.execute(QStringLiteral("update NewReceipt set Ndate = ?, name = ?, Nitems = ?,"
                                        " payMoudle = ?, money = ?, company = ?, Naccountant = ?,"
                                        " remark = ? where id = ?"),
                         {r.dateTime, r.payer, r.items, r.payModule, storedAmount(r.amount),
                          r.company, r.payee, r.remark, TextNumber::toInt64(id)}) &&
           SettingsWriter::saveFormDefaults(store, defaults) && store.commit();
}

int deleteReceipts(const QStringList &ids)
{
    StoreConnection store;
    if (!store.isOpen())
        return 0;
    int deleted = 0;
    // No transaction is opened, so deletions before a failure are not undone here. For ids "3",
    // "5" and "9", a failure on "5" returns 1.
    for (const QString &id : ids) {
        if (!store.execute(QStringLiteral("delete from NewReceipt where id = ?"),
                           {TextNumber::toInt64(id)}))
            break;
        ++deleted;
    }
    return deleted;
}

bool setStatus(const QString &id, const QString &status)
{
    StoreConnection store;
    // A closed store gives false before the update runs.
    return store.isOpen() &&
           store.execute(QStringLiteral("update NewReceipt set standby1 = ? where id = ?"),
                         {status, TextNumber::toInt64(id)});
}

std::optional<QStringList> receiptNumbers()
{
    StoreConnection store;
    return store.firstColumn(QStringLiteral("select NO from NewReceipt order by id"));
}

} // namespace ReceiptStore
