/*
 * Remembers, per ledger file, where its operation log ended when last seen whole, and later
 * compares the log against that. The head is four texts in a per-user INI setting: the newest
 * row's id, the first row's hash, the newest row's hash and its loggedAt. compare drops the head
 * when a restore or fresh ledger was logged after it, then checks the first hash, the newest id
 * and the hash at the remembered id. rememberNow runs compare first and writes a new head only
 * when nothing is found, so a cut log keeps being reported.
 */
#include "LogHead.h"

#include "OperationLog.h"

#include "core/store/StoreConnection.h"

#include <QFileInfo>
#include <QSettings>

namespace
{

QSettings configuration()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zhelvo"),
                     QStringLiteral("zhelvo"));
}

// One key per ledger file; its path would make groups of its folders.
QString keyOf(const DataSource::Entry &store)
{
    // The path is hex-encoded, so "/a" gives the key "LogHead/2f61".
    return QStringLiteral("LogHead/") +
           QString::fromLatin1(QFileInfo(store.database).absoluteFilePath().toUtf8().toHex());
}

// Whether the ledger was restored or started afresh since `at`: its log was replaced then.
bool replacedSince(StoreConnection &store, const QString &at)
{
    // loggedAt is compared as stored text with the head's time, kept in the same form. A failed
    // query counts as not replaced.
    StoreCursor rows = store.query(QStringLiteral("select count(*) from OperationLog"
                                                  " where action in (?, ?) and loggedAt > ?"),
                                   {LogAction::RestoreBackup, LogAction::FreshLedger, at});
    return rows.next() && rows.integer(0) > 0;
}

} // namespace

std::optional<LogHead::Findings> LogHead::compare(StoreConnection &store)
{
    const std::optional<LogHead> head = remembered(store.entry());
    // With no head, or one made out of date by a restore, nothing is reported.
    if (!head || replacedSince(store, head->at))
        return Findings{};
    // The third value is NULL when no row has the remembered id.
    StoreCursor row =
        store.query(QStringLiteral("select (select max(id) from OperationLog),"
                                   " (select hash from OperationLog order by id limit 1),"
                                   " (select hash from OperationLog where id = ?)"),
                    {head->rows});
    if (!row.isValid() || !row.next())
        return std::nullopt;
    Findings findings;
    findings.fullAt = head->at;
    const qint64 newest = row.integer(0);
    // Cases in order: a different first row means the whole remembered log is gone; a head of 100
    // with newest id 97 gives 3 missing; otherwise a different hash at id 100 means the end was
    // replaced.
    if (row.text(1) != head->firstHash)
        findings.rowsMissing = head->rows; // none of them is left
    else if (newest < head->rows)
        findings.rowsMissing = head->rows - newest;
    else if (row.text(2) != head->lastHash)
        findings.endReplaced = true;
    return findings;
}

std::optional<LogHead> LogHead::remembered(const DataSource::Entry &store)
{
    // Any setting that is not exactly four parts counts as no head.
    const QStringList parts = configuration().value(keyOf(store)).toStringList();
    if (parts.size() != 4)
        return std::nullopt;
    return LogHead{parts[0].toLongLong(), parts[1], parts[2], parts[3]};
}

bool LogHead::rememberNow(const DataSource::Entry &store)
{
    // Servers keep their own head, so there is nothing to write and that counts as success.
    if (store.isServer())
        return true;
    StoreConnection connection(store);
    const std::optional<Findings> findings = compare(connection);
    if (!findings)
        return false;
    if (findings->any())
        return true; // what was cut stays to be found
    StoreCursor newest = connection.query(
        QStringLiteral("select id, (select hash from OperationLog order by id limit 1), hash,"
                       " loggedAt from OperationLog order by id desc limit 1"));
    if (!newest.isValid())
        return false;
    if (!newest.next())
        return true; // nothing to keep: an empty log
    QSettings settings = configuration();
    settings.setValue(keyOf(store),
                      QStringList{newest.text(0), newest.text(1), newest.text(2), newest.text(3)});
    // Written out at once so a failed write shows in status().
    settings.sync();
    return settings.status() == QSettings::NoError;
}
