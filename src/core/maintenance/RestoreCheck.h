#pragma once

#include "core/audit/LogChain.h"

#include <QString>

#include <optional>

// What a file offered for a restore is, and what restoring it would take away from the live
// ledger, found before anything is replaced.
namespace RestoreCheck
{

// The live ledger itself, by any spelling of its name (letter case) or any link to it, or one of
// the files SQLite and this program keep beside it while they work: its journal, its write-ahead
// log and index, a restore or fresh ledger being prepared, a backup's part file.
bool namesLedgerOrItsWorkFile(const QString &livePath, const QString &path);

// Every table and column this program reads is there (indexes may be missing).
bool isLedger(const QString &path);

enum class Source {
    Usable,
    LiveLedgerItself,
    NotALedger,
    Busy,             // another program holds the file locked
    OtherColumnTypes, // saving into it would store what the program writes otherwise
};
Source check(const QString &livePath, const QString &chosen);

// Whether the ledger has a user; without one the login window would make anyone its
// administrator.
bool hasUsers(const QString &path);

// The receipts the live ledger holds whose number the chosen one does not.
struct Loss {
    qint64 receipts = 0;
    QString firstNumber;
    QString lastNumber;
    QString newestDate;
};
std::optional<Loss> loss(const QString &livePath, const QString &chosen);

// The chosen ledger's operation log checked with the live ledger's key, the key it will be
// written with after the restore; nothing when the live ledger has no key to check with.
std::optional<LogChain::Verdict> logVerdict(const QString &livePath, const QString &chosen);

} // namespace RestoreCheck
