#pragma once

#include <QString>

// The per-user data source entry through which every connection reaches the store. The entry
// maps the name "ZVPrintData" to the driver and the database file of the program folder; it
// lives in the user's configuration (odbc.ini of the "ODBC" configuration folder).
namespace DataSource
{

inline const QString Name = QStringLiteral("ZVPrintData");
inline const QString FileSuffix = QStringLiteral(".zvd");
// Handed to engines that ask for a password; the embedded store does not.
inline const QString DefaultPassword = QStringLiteral("73948160");

struct Entry {
    QString driver;
    QString database;
    QString password;
};

QString databasePath(const QString &programFolder);

// Writes the entry for the store of the program folder. A failure is silent.
void RegisterDataSource(const QString &programFolder);

// The entry this run works on: the one it registered, whatever another copy of the program in
// another folder registers later; the stored entry when this run registered none.
Entry current();

// The registered entry; empty fields when there is none.
Entry lookup(const QString &name = Name);

} // namespace DataSource
