/*
 * Keeps one direct-login choice per machine user in an INI configuration, as a store key naming
 * the ledger and a user key naming the user. userFor gives the user only while the stored ledger
 * name equals the current one, so opening another ledger turns direct login off without erasing
 * anything. remember writes both keys, or calls cancel, which removes the whole group, when direct
 * is false.
 */
#include "DirectLogin.h"

#include <QFileInfo>
#include <QSettings>

namespace
{

const QString StoreKey = QStringLiteral("DirectLogin/Store");
const QString UserKey = QStringLiteral("DirectLogin/User");

QSettings configuration()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zhelvo"),
                     QStringLiteral("zhelvo"));
}

// The ledger a choice belongs to: the file, or the database on its server.
QString storeName(const DataSource::Entry &store)
{
    // A relative and an absolute spelling of the same file give the same name, because the path is
    // made absolute first.
    return store.isServer() ? store.serverName() : QFileInfo(store.database).absoluteFilePath();
}

bool written(QSettings &settings)
{
    // sync forces the write to disk, so status reports a write that failed rather than one still
    // pending.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

namespace DirectLogin
{

QString userFor(const DataSource::Entry &store)
{
    const QSettings settings = configuration();
    if (settings.value(StoreKey).toString() != storeName(store))
        return QString();
    return settings.value(UserKey).toString();
}

bool remember(const DataSource::Entry &store, const QString &userName, bool direct)
{
    if (!direct)
        return cancel();
    QSettings settings = configuration();
    settings.setValue(StoreKey, storeName(store));
    settings.setValue(UserKey, userName);
    return written(settings);
}

bool cancel()
{
    QSettings settings = configuration();
    settings.remove(QStringLiteral("DirectLogin"));
    return written(settings);
}

} // namespace DirectLogin
