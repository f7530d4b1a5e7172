#pragma once

#include "LedgerReplacement.h"
#include "core/base/WorkProgress.h"
#include "core/store/DataSource.h"

#include <QDate>
#include <QString>

// Whole-ledger operations: a backup copy, a restore from such a copy, a fresh ledger. The live
// ledger is replaced in one transaction, never left half-written, and the replaced one is kept
// beside it (see LedgerReplacement).
namespace StoreMaintenance
{

// "2016-3-5Quorim数据库备份.zvd": the day without leading zeros.
QString suggestedBackupName(const QDate &day);

// A consistent copy of the live ledger, even while another connection writes to it; an existing
// file of the target's name is replaced only by a complete copy.
bool backup(const QString &livePath, const QString &target);
// The same for a ledger on a server: a store file with a copy of every row.
bool backupServer(const DataSource::Entry &server, const QString &target);

using Outcome = LedgerReplacement::Outcome;

// A cancelled restore changes nothing. The restored ledger's operation log records, under the
// user's name, the ledger it replaced, how many receipts that held, where it is kept and the
// numbers of its receipts the backup does not hold; a restore the log cannot record is not
// done. The next number is never behind a number either ledger gave or holds.
Outcome restore(const QString &userName, const QString &livePath, const QString &chosen,
                WorkProgress &progress = WorkProgress::unwatched());
// The new ledger is a copy of the template when it is a ledger; otherwise a new store, which
// then also becomes the template. Either way it holds the users of the ledger it replaces, and
// its operation log begins with the replacement, as a restore's does.
Outcome startFresh(const QString &userName, const QString &livePath, const QString &templatePath);

} // namespace StoreMaintenance
