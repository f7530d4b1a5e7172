#pragma once

#include "core/base/WorkProgress.h"

#include <QString>

// The content of the live ledger file replaced by a prepared ledger's, in one transaction on the
// live file itself: another copy of the program that saves meanwhile waits for it and then saves
// into the replacement, or its save is refused as busy; nothing is written to a file that is no
// longer the ledger. The replaced content is first copied, under the same lock, to a file beside
// the ledger that keeps it.
namespace LedgerReplacement
{

struct Request {
    QString userName;
    QString livePath;
    QString preparedPath;
    QString action; // the log's code: a restore or a fresh ledger
    QString source; // where the prepared ledger came from
    // A fresh ledger starts its own numbering and keeps no record of what it replaced; a restore
    // never counts behind a number the live ledger gave.
    bool fresh = false;
    // The live ledger's users stay: a fresh ledger's, or a restored one that has none.
    bool keepUsers = false;
};

struct Outcome {
    bool done = false;
    QString kept; // where the replaced ledger is kept
};

// A cancel, a busy ledger or a failure changes nothing and keeps no copy.
Outcome replace(const Request &request, WorkProgress &progress = WorkProgress::unwatched());

} // namespace LedgerReplacement
