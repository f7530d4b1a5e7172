#pragma once

#include "DataSource.h"

#include <QString>

#include <optional>

// The login the clerks' machines use on a shared ledger: "<database>_clerk". It may read and
// write the receipts, the settings, the users and the item lists, read the operation log and
// append to it through the server's function; it may not change or delete a row of the log nor
// read the log's key. Made by the owner of the ledger's tables.
namespace ClerkLogin
{

struct Login {
    DataSource::Entry entry; // the server as the machines reach it, with the clerk's login
    bool made = false;       // false: it was there already and keeps its password
};

// Makes the login when it is missing, with a new random password, and gives it its rights on
// the ledger. Nothing when the server refused (it said why).
std::optional<Login> ensure(const DataSource::Entry &owner);

} // namespace ClerkLogin
