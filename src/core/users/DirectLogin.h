#pragma once

#include "core/store/DataSource.h"

#include <QString>

// "下次直接登录" is a choice of one machine's clerk, kept in the program's per-user configuration
// ([DirectLogin] of zhelvo.ini) for one ledger: on a ledger that several machines share, a choice
// kept in the ledger would open every machine to whoever chose it.
namespace DirectLogin
{

// The user this machine starts as without the login window on the store; empty for none.
QString userFor(const DataSource::Entry &store);
// Keeps the choice the login window was left with: the user for direct login, or none.
bool remember(const DataSource::Entry &store, const QString &userName, bool direct);
// The login window opens at the next start.
bool cancel();

} // namespace DirectLogin
