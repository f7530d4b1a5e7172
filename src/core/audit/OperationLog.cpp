/*
 * Writes the operation log, one row per event, inside the transaction of the action it records.
 * beginRecorded opens that transaction and takes the settings row's lock. While it holds, append
 * reads the last row and inserts the next id with a hash chained to the previous row through
 * LogChain, or hands the row to a server function when the server keeps the log. record wraps
 * beginRecorded, one append per event and the commit. receiptState, receiptFields and details
 * build the compact JSON text the log stores for a receipt, in ledger column order.
 */
#include "OperationLog.h"

#include "LogChain.h"
#include "LogKey.h"

#include "core/store/ServerLogSchema.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreSchema.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace
{

// The receipt's columns from NO to standby1: every one but its id.
QStringList receiptColumns()
{
    QStringList names;
    for (const StoreSchema::Column &column : StoreSchema::tables().first().columns)
        names << QLatin1String(column.name);
    // Drops the first column, the id, leaving NO to standby1 in schema order.
    return names.mid(1);
}

struct LastRow {
    qint64 id = 0;
    QString hash;
};

// Three outcomes: nullopt when the log cannot be read, and a zeroed row when it is empty, so the
// first row gets id 1 and an empty previous hash.
std::optional<LastRow> lastRow(StoreConnection &store)
{
    StoreCursor last =
        store.query(QStringLiteral("select id, hash from OperationLog order by id desc limit 1"));
    if (!last.isValid())
        return std::nullopt;
    if (!last.next())
        return LastRow{};
    return LastRow{last.integer(0), last.text(1)};
}

// The server appends and hashes the row itself, with a key no machine holds.
bool appendOnServer(StoreConnection &store, const QString &loggedAt, const QString &userName,
                    const LogEvent &event)
{
    // A receipt id of 0 goes as a typed null, so the server stores NULL rather than 0.
    return store
        .query(QStringLiteral("select %1(?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(ServerLogSchema::AppendFunction),
               {loggedAt, userName, QSysInfo::machineHostName(), event.action,
                event.receiptId == 0 ? QVariant(QMetaType::fromType<qint64>())
                                     : QVariant(event.receiptId),
                event.receiptNumber, event.fieldsBefore, event.fieldsAfter})
        .isValid();
}

QString now()
{
    // Local time with fixed widths, so sorting the text also sorts by time.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

namespace LogAction
{

const QStringList &codes()
{
    static const QStringList all = {
        Save,          Modify,      Void,      Restore,     Delete,       Print,           Backup,
        RestoreBackup, FreshLedger, UserAdded, UserDeleted, RightChanged, PasswordChanged, Login,
        LoginRefused};
    return all;
}

QString label(const QString &code)
{
    static const QHash<QString, QString> labels = {{Save, QStringLiteral("保存")},
                                                   {Modify, QStringLiteral("修改")},
                                                   {Void, QStringLiteral("作废")},
                                                   {Restore, QStringLiteral("恢复")},
                                                   {Delete, QStringLiteral("删除")},
                                                   {Print, QStringLiteral("打印")},
                                                   {Backup, QStringLiteral("备份")},
                                                   {RestoreBackup, QStringLiteral("恢复数据库")},
                                                   {FreshLedger, QStringLiteral("新账本")},
                                                   {UserAdded, QStringLiteral("添加用户")},
                                                   {UserDeleted, QStringLiteral("删除用户")},
                                                   {RightChanged, QStringLiteral("更改权限")},
                                                   {PasswordChanged, QStringLiteral("更改密码")},
                                                   {Login, QStringLiteral("登录")},
                                                   {LoginRefused, QStringLiteral("登录被拒")}};
    // An unknown code is returned as it is.
    return labels.value(code, code);
}

} // namespace LogAction

namespace OperationLog
{

bool beginRecorded(StoreConnection &store)
{
    // The update changes nothing but takes the write lock on settings row 1. It is the same lock
    // under which receipt numbers are given out, so appends from other machines wait.
    return store.writeTransaction() &&
           store.execute(QStringLiteral("update USER_SET set NOSet = NOSet where id = ?"), {1});
}

bool append(StoreConnection &store, const QString &userName, const LogEvent &event)
{
    // With the server keeping the log, no key is needed here and no hash is made here.
    if (store.serverKeepsLog())
        return appendOnServer(store, now(), userName, event);
    const std::optional<LastRow> last = lastRow(store);
    if (!last)
        return false;
    // The key lookup is told whether the log is still empty (no row yet).
    const std::optional<QByteArray> key = LogKey::forStore(store.entry(), last->id == 0);
    if (!key)
        return false;
    // These texts are what gets hashed. A receipt id of 0 is hashed as empty text but stored as
    // NULL below. last->id + 1 cannot collide while the lock taken by beginRecorded holds.
    const QStringList fields = {QString::number(last->id + 1),
                                now(),
                                userName,
                                QSysInfo::machineHostName(),
                                event.action,
                                event.receiptId == 0 ? QString() : QString::number(event.receiptId),
                                event.receiptNumber,
                                event.fieldsBefore,
                                event.fieldsAfter};
    return store.execute(
        QStringLiteral("insert into OperationLog (%1, hash) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(LogChain::hashedColumns()),
        {last->id + 1, fields[1], fields[2], fields[3], fields[4],
         event.receiptId == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(event.receiptId),
         fields[6], fields[7], fields[8], LogChain::linkHash(*key, last->hash, fields)});
}

// Returns false at the first event that cannot be appended, without committing.
bool record(const QString &userName, const QList<LogEvent> &events)
{
    StoreConnection store;
    if (!beginRecorded(store))
        return false;
    for (const LogEvent &event : events) {
        if (!append(store, userName, event))
            return false;
    }
    return store.commit();
}

bool recordBackup(const QString &userName, const QString &file)
{
    // A backup concerns no receipt, so it has no id, number or before text. The file path goes in
    // fieldsAfter with the platform's separators.
    return record(userName,
                  {{LogAction::Backup, 0, QString(), QString(),
                    details({{QStringLiteral("file"), QDir::toNativeSeparators(file)}})}});
}

ReceiptState receiptState(StoreConnection &store, qint64 id)
{
    const QStringList columns = receiptColumns();
    StoreCursor row = store.query(QStringLiteral("select %1 from NewReceipt where id = ?")
                                      .arg(columns.join(QStringLiteral(", "))),
                                  {id});
    ReceiptState state;
    // read records whether the query ran at all; found whether a row came back.
    state.read = row.isValid();
    state.found = row.next();
    if (!state.found)
        return state;
    QStringList values;
    for (int column = 0; column < columns.size(); ++column)
        values << row.text(column);
    state.number = values.first();
    state.fields = receiptFields(values);
    return state;
}

QString receiptFields(const QStringList &values)
{
    const QStringList columns = receiptColumns();
    QList<std::pair<QString, QString>> named;
    for (int column = 0; column < columns.size(); ++column)
        named.append({columns[column], values.value(column)});
    return details(named);
}

// Each member is encoded by Qt as a one-member object and its braces are cut off, so escaping
// comes from QJsonDocument. For example, {"file":"a\"b"} becomes "file":"a\"b". An empty list
// gives "{}", and a repeated name is written twice.
QString details(const QList<std::pair<QString, QString>> &values)
{
    // QJsonObject orders its keys by name; the ledger's column order reads better, so the
    // object is written by hand from its members' own encodings.
    QString text = QStringLiteral("{");
    for (const auto &[name, value] : values) {
        // The text is longer than "{" only after the first member, so a comma goes before every
        // member but the first.
        if (text.size() > 1)
            text += QLatin1Char(',');
        const QJsonObject member{{name, value}};
        const QString one = QString::fromUtf8(QJsonDocument(member).toJson(QJsonDocument::Compact));
        text += one.mid(1, one.size() - 2);
    }
    return text + QLatin1Char('}');
}

} // namespace OperationLog
