#pragma once

class QWidget;
struct Session;

// The commands of the data menu: back up, restore and start a fresh ledger, with their
// questions and messages. Restore and a fresh ledger end the run when they succeed.
namespace LedgerMaintenance
{

void Backup(QWidget *parent, const Session &session);
void Restore(QWidget *parent, const Session &session);
void StartFresh(QWidget *parent, const Session &session);

} // namespace LedgerMaintenance
