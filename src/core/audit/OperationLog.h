#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class StoreConnection;

// The actions the operation log records: the code stored in its "action" column and the word
// the lists show for it.
namespace LogAction
{

inline const QString Save = QStringLiteral("save");
inline const QString Modify = QStringLiteral("modify");
inline const QString Void = QStringLiteral("void");
inline const QString Restore = QStringLiteral("restore");
inline const QString Delete = QStringLiteral("delete");
inline const QString Print = QStringLiteral("print");
inline const QString Backup = QStringLiteral("backup");
inline const QString RestoreBackup = QStringLiteral("restore-backup");
inline const QString FreshLedger = QStringLiteral("fresh-ledger");
inline const QString UserAdded = QStringLiteral("user-add");
inline const QString UserDeleted = QStringLiteral("user-delete");
inline const QString RightChanged = QStringLiteral("user-right");
inline const QString PasswordChanged = QStringLiteral("user-password");
inline const QString Login = QStringLiteral("login");
inline const QString LoginRefused = QStringLiteral("login-refused");

// Every code, in the order the filter lists them.
const QStringList &codes();
// "保存", "作废", ...; the code itself for one this program does not know.
QString label(const QString &code);

} // namespace LogAction

// One action for the log. The receipt's fields before and after it are a compact JSON object
// keyed by the ledger's column names, with the texts as stored ({"NO":"0000001","Ndate":"…",
// "money":"12.50",…,"standby1":"0"}); other actions put what they concern there
// ({"user":"…","right":"…"}).
struct LogEvent {
    QString action;
    qint64 receiptId = 0; // 0: the action concerns no receipt
    QString receiptNumber;
    QString fieldsBefore;
    QString fieldsAfter;
};

// The operation log (table OperationLog): one row per action, written in the transaction of the
// action itself, so that an action the log cannot record is not done. Each row carries a keyed
// hash over its fields and the previous row's hash (see LogChain).
namespace OperationLog
{

// Begins the transaction of a recorded action, holding the lock under which the store gives out
// receipt numbers (the settings row; on SQLite the whole store): the last row of the log is the
// last for every machine until the commit.
bool beginRecorded(StoreConnection &store);
// Appends the event's row in a transaction begun by beginRecorded().
bool append(StoreConnection &store, const QString &userName, const LogEvent &event);
// Records events that change nothing else (a print, a login), in one transaction of their own.
bool record(const QString &userName, const QList<LogEvent> &events);

// Records a backup copy of the ledger written to the file.
bool recordBackup(const QString &userName, const QString &file);

// The stored fields of a receipt, as the log keeps them.
struct ReceiptState {
    bool read = false;  // false: the store could not be read
    bool found = false; // false: no receipt has the id
    QString number;
    QString fields;
};
ReceiptState receiptState(StoreConnection &store, qint64 id);
// The log's text of a receipt's fields, given in the ledger's column order from NO to standby1.
QString receiptFields(const QStringList &values);

// A compact JSON object of the named texts, in the given order.
QString details(const QList<std::pair<QString, QString>> &values);

} // namespace OperationLog
