#pragma once

#include <QSqlDatabase>
#include <QString>

// Work on one store file by its path, outside the data source, on a connection of its own that
// is closed and removed when the work is done. False when the file cannot be opened or the
// work says it failed.
namespace StoreFile
{

template <typename Work> bool withConnection(const QString &path, const QString &options, Work work)
{
    const QString connection = QStringLiteral("ZVPrintData-file");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        done = db.open() && work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

} // namespace StoreFile
