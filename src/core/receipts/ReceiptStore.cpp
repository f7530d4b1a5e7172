#include "ReceiptStore.h"

#include "core/base/TextNumber.h"
#include "core/settings/StoredSettings.h"
#include "core/store/StoreConnection.h"

namespace
{

std::optional<qint64> insertedId(StoreConnection &store, const Receipt &r)
{
    StoreCursor inserted = store.query(
        QStringLiteral("insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money,"
                       " company, Naccountant, remark, standby1)"
                       " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning id"),
        {r.number, r.dateTime, r.payer, r.items, r.payModule, Money::text(r.amount), r.company,
         r.payee, r.remark, ReceiptStatus::NormalValue});
    if (!inserted.next())
        return std::nullopt;
    return inserted.integer(0);
}

} // namespace

namespace ReceiptStore
{

std::optional<Inserted> InsertReceipt(Receipt r, StoredSettings defaults,
                                      const QString &givenNumber)
{
    StoreConnection store;
    // The first write holds the settings row (on SQLite the whole store) until the commit.
    if (!store.transaction() ||
        !store.execute(QStringLiteral("update USER_SET set NOSet = NOSet where id = ?"), {1}))
        return std::nullopt;
    if (r.number == givenNumber) {
        const std::optional<QStringList> next =
            store.firstColumn(QStringLiteral("select NOSet from USER_SET where id = 1"));
        if (!next)
            return std::nullopt;
        if (!next->value(0).isEmpty())
            r.number = next->value(0);
    }
    const std::optional<qint64> id = insertedId(store, r);
    defaults.nextNumber = nextReceiptNumber(r.number);
    if (!id || !SettingsWriter::saveFormDefaults(store, defaults) || !store.commit())
        return std::nullopt;
    return Inserted{*id, r.number, defaults.nextNumber};
}

std::optional<Updated> UpdateReceipt(const QString &id, const Receipt &r,
                                     const StoredSettings &defaults)
{
    StoreConnection store;
    if (!store.transaction())
        return std::nullopt;
    const std::optional<int> changed = store.changeRows(
        QStringLiteral("update NewReceipt set Ndate = ?, name = ?, Nitems = ?, payMoudle = ?,"
                       " money = ?, company = ?, Naccountant = ?, remark = ? where id = ?"),
        {r.dateTime, r.payer, r.items, r.payModule, Money::text(r.amount), r.company, r.payee,
         r.remark, TextNumber::toInt64(id)});
    if (!changed)
        return std::nullopt;
    if (*changed == 0)
        return Updated{};
    const std::optional<QStringList> next =
        store.firstColumn(QStringLiteral("select NOSet from USER_SET where id = 1"));
    if (!next || !SettingsWriter::saveFormChoices(store, defaults) || !store.commit())
        return std::nullopt;
    return Updated{true, next->value(0)};
}

int deleteReceipts(const QStringList &ids)
{
    StoreConnection store;
    if (!store.isOpen())
        return 0;
    int deleted = 0;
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
