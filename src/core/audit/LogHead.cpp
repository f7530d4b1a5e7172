#include "LogHead.h"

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
    return QStringLiteral("LogHead/") +
           QString::fromLatin1(QFileInfo(store.database).absoluteFilePath().toUtf8().toHex());
}

} // namespace

std::optional<LogHead> LogHead::remembered(const DataSource::Entry &store)
{
    const QStringList parts = configuration().value(keyOf(store)).toStringList();
    if (parts.size() != 4)
        return std::nullopt;
    return LogHead{parts[0].toLongLong(), parts[1], parts[2], parts[3]};
}

bool LogHead::rememberNow(const DataSource::Entry &store)
{
    if (store.isServer())
        return true;
    StoreConnection connection(store);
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
    settings.sync();
    return settings.status() == QSettings::NoError;
}
