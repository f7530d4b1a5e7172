/*
 * Keeps the store's connection entry in a per-user INI file, and a process-wide copy of it.
 * RegisterDataSource decides at start: a non-server entry is replaced by the local store file of
 * the program folder, while a server entry is kept and its file made private. writeEntry is the
 * only writer and refreshes the copy, and current prefers that copy to reading the file.
 * serverFrom turns a libpq connection string into a server entry. The two timeouts come from the
 * program's own per-user settings.
 */
#include "DataSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

namespace
{

// INI format in the user scope, organisation "ODBC", application "odbc"; lookup and writeEntry
// both go through it.
QSettings dataSourceSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ODBC"),
                     QStringLiteral("odbc"));
}

std::optional<DataSource::Entry> &registeredEntry()
{
    // Empty until RegisterDataSource or a write fills it; after that, current stops reading the
    // file.
    static std::optional<DataSource::Entry> entry;
    return entry;
}

constexpr int DefaultStatementTimeoutSeconds = 15;
// Long enough for several other machines' saves and a backup's copy before a clerk's save.
constexpr int DefaultBusyTimeoutSeconds = 20;

// A count of seconds of the program's per-user configuration, at most a day; the default when
// it is not set or not positive.
int secondsSetting(const QString &key, int defaultSeconds)
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zhelvo"),
                             QStringLiteral("zhelvo"));
    const int seconds = settings.value(key, defaultSeconds).toInt();
    constexpr int LongestSeconds = 24 * 60 * 60;
    // Values above a day are cut to a day; zero or negative values give the default. E.g. 0 gives
    // the default, 100000 gives 86400.
    return seconds > 0 ? std::min(seconds, LongestSeconds) : defaultSeconds;
}

// The entry may hold a password: the file and its folder are its owner's only, before anything
// is written into them (the settings keep a file's permissions when they rewrite it).
void keepPrivate(const QString &path)
{
    const QFileInfo file(path);
    // The folder is made and limited to its owner first; an empty file is then created so that its
    // permissions are set before QSettings writes the password.
    QDir().mkpath(file.absolutePath());
    QFile(file.absolutePath())
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile entries(path);
    if (!entries.exists() && entries.open(QIODevice::WriteOnly))
        entries.close();
    entries.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void writeEntry(const DataSource::Entry &entry)
{
    QSettings settings = dataSourceSettings();
    keepPrivate(settings.fileName());
    // Removes the whole group first, so keys of an earlier server entry, such as Host or User, do
    // not linger under a local one.
    settings.remove(DataSource::Name);
    settings.beginGroup(DataSource::Name);
    settings.setValue(QStringLiteral("Driver"), entry.driver);
    settings.setValue(QStringLiteral("Database"),
                      entry.isServer() ? entry.database : QDir::toNativeSeparators(entry.database));
    settings.setValue(QStringLiteral("Password"), entry.password);
    if (entry.isServer()) {
        settings.setValue(QStringLiteral("Host"), entry.host);
        settings.setValue(QStringLiteral("Port"), entry.port);
        settings.setValue(QStringLiteral("User"), entry.user);
    }
    settings.endGroup();
    settings.sync();
    // The process copy follows every write, whatever sync managed to store.
    registeredEntry() = entry;
}

using ConnectionOptions = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

} // namespace

namespace DataSource
{

QString Entry::serverName() const
{
    // E.g. user clerk, host db, port 5432 and database ledger give "clerk@db:5432/ledger".
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

QString databasePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(Name + FileSuffix);
}

void RegisterDataSource(const QString &programFolder)
{
    const Entry stored = lookup();
    if (!stored.isServer()) {
        useLocalStore(programFolder); // written anew, privately
        return;
    }
    // An entry an earlier version wrote may be readable by others.
    keepPrivate(dataSourceSettings().fileName());
    registeredEntry() = stored;
}

Entry storeFile(const QString &path)
{
    Entry file;
    file.driver = LocalDriver;
    file.database = path;
    // A store file entry always carries the default password.
    file.password = DefaultPassword;
    return file;
}

void useLocalStore(const QString &programFolder)
{
    writeEntry(storeFile(databasePath(programFolder)));
}

void useServer(const Entry &server)
{
    writeEntry(server);
}

std::optional<Entry> serverFrom(const QString &connection, QString *error)
{
    char *message = nullptr;
    ConnectionOptions options(PQconninfoParse(connection.toUtf8().constData(), &message),
                              PQconninfoFree);
    if (!options) {
        *error = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory");
        PQfreemem(message);
        return std::nullopt;
    }
    Entry server;
    server.driver = ServerDriver;
    // Starts from localhost, port 5432 and the USER environment variable, so keywords the string
    // leaves out keep these values.
    server.host = QStringLiteral("localhost");
    server.port = 5432;
    server.user = qEnvironmentVariable("USER");
    // The option array ends at the entry whose keyword is null; options without a value are
    // skipped.
    for (const PQconninfoOption *option = options.get(); option->keyword; ++option) {
        if (!option->val)
            continue;
        const QString keyword = QString::fromLatin1(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        if (keyword == QLatin1String("host"))
            server.host = value;
        else if (keyword == QLatin1String("port"))
            server.port = value.toInt();
        else if (keyword == QLatin1String("dbname"))
            server.database = value;
        else if (keyword == QLatin1String("user"))
            server.user = value;
        else if (keyword == QLatin1String("password"))
            server.password = value;
    }
    if (server.database.isEmpty())
        server.database = server.user;
    return server;
}

Entry current()
{
    // The registered copy wins; without one, the file is read on every call.
    if (const std::optional<Entry> &entry = registeredEntry())
        return *entry;
    return lookup();
}

Entry lookup(const QString &name)
{
    QSettings settings = dataSourceSettings();
    settings.beginGroup(name);
    Entry entry;
    entry.driver = settings.value(QStringLiteral("Driver")).toString();
    entry.database = settings.value(QStringLiteral("Database")).toString();
    entry.password = settings.value(QStringLiteral("Password")).toString();
    if (entry.isServer()) {
        entry.host = settings.value(QStringLiteral("Host")).toString();
        entry.port = settings.value(QStringLiteral("Port")).toInt();
        entry.user = settings.value(QStringLiteral("User")).toString();
    } else {
        // Local paths come back with forward slashes, as writeEntry stored them natively.
        entry.database = QDir::fromNativeSeparators(entry.database);
    }
    return entry;
}

int statementTimeoutMs()
{
    // The setting's seconds are turned into milliseconds; e.g. the default 15 gives 15000.
    return secondsSetting(QStringLiteral("Server/StatementTimeout"),
                          DefaultStatementTimeoutSeconds) *
           1000;
}

int busyTimeoutMs()
{
    // The same for the store's busy wait: the default 20 seconds gives 20000.
    return secondsSetting(QStringLiteral("Store/BusyTimeout"), DefaultBusyTimeoutSeconds) * 1000;
}

} // namespace DataSource
