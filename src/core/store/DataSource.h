#pragma once

#include <QString>

#include <optional>

// The per-user data source entry through which every connection reaches the store. The entry
// maps the name "ZVPrintData" either to the store file of the program folder (driver QSQLITE)
// or to a database on a PostgreSQL server that several machines share (driver QPSQL); it lives
// in the user's configuration (odbc.ini of the "ODBC" configuration folder), a file that only
// its owner may read, as it may hold a server's password.
namespace DataSource
{

inline const QString Name = QStringLiteral("ZVPrintData");
inline const QString FileSuffix = QStringLiteral(".zvd");
inline const QString LocalDriver = QStringLiteral("QSQLITE");
inline const QString ServerDriver = QStringLiteral("QPSQL");
// Handed to engines that ask for a password; the embedded store does not.
inline const QString DefaultPassword = QStringLiteral("73948160");

struct Entry {
    QString driver;
    QString database; // the store file, or the database on the server
    QString password; // on a server, empty: libpq's own (~/.pgpass)
    QString host;
    int port = 0;
    QString user;

    bool isServer() const { return driver == ServerDriver; }
    // "user@host:port/database", never the password.
    QString serverName() const;
};

QString databasePath(const QString &programFolder);
// The entry of a store file, with the password engines that ask for one get.
Entry storeFile(const QString &path);

// Writes the entry for the store of the program folder unless the entry names a server, which
// stays as the office set it. A failure is silent.
void RegisterDataSource(const QString &programFolder);
// Writes the entry for the store of the program folder, whatever it named.
void useLocalStore(const QString &programFolder);
void useServer(const Entry &server);

// The server a libpq connection string ("host=... port=... dbname=... user=...", or a
// postgresql:// address) names; nothing when it is not one, with the reason in `error`.
std::optional<Entry> serverFrom(const QString &connection, QString *error);

// The entry this run works on: the one it registered, whatever another copy of the program in
// another folder registers later; the stored entry when this run registered none.
Entry current();

// The registered entry; empty fields when there is none.
Entry lookup(const QString &name = Name);

// How long a statement on a server may take before it is cancelled: [Server] StatementTimeout in
// seconds (15 unless set) of the program's per-user configuration.
int statementTimeoutMs();
// How long a statement on a ledger file waits while another copy of the program writes before it
// fails as busy: [Store] BusyTimeout in seconds (20 unless set).
int busyTimeoutMs();

} // namespace DataSource
