/*
 * Writes and reads the store's data-source entry in an INI configuration under the group Name,
 * with the keys Driver, Database and Password. RegisterDataSource writes the entry for this
 * program folder and also pins it in a process-wide static. current prefers that static to
 * rereading the file. lookup reads any named group and converts native separators back.
 */
#include "DataSource.h"

#include <QDir>
#include <QSettings>

#include <optional>

namespace
{

QSettings dataSourceSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ODBC"),
                     QStringLiteral("odbc"));
}

std::optional<DataSource::Entry> &registeredEntry()
{
    static std::optional<DataSource::Entry> entry;
    return entry;
}

} // namespace

namespace DataSource
{

QString databasePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(Name + FileSuffix);
}

void RegisterDataSource(const QString &programFolder)
{
    QSettings settings = dataSourceSettings();
    settings.beginGroup(Name);
    settings.setValue(QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    // Stored with native separators; lookup converts them back.
    settings.setValue(QStringLiteral("Database"),
                      QDir::toNativeSeparators(databasePath(programFolder)));
    settings.setValue(QStringLiteral("Password"), DefaultPassword);
    settings.endGroup();
    settings.sync();
    // Pinned even when the write failed, so this run keeps working on its own folder's store.
    registeredEntry() =
        Entry{QStringLiteral("QSQLITE"), databasePath(programFolder), DefaultPassword};
}

Entry current()
{
    if (const std::optional<Entry> &entry = registeredEntry())
        return *entry;
    return lookup();
}

Entry lookup(const QString &name)
{
    QSettings settings = dataSourceSettings();
    settings.beginGroup(name);
    return {settings.value(QStringLiteral("Driver")).toString(),
            QDir::fromNativeSeparators(settings.value(QStringLiteral("Database")).toString()),
            settings.value(QStringLiteral("Password")).toString()};
}

} // namespace DataSource
