#pragma once

class QWidget;

// The commands of the data menu: back up, restore and start a fresh ledger, with their
// questions and messages. Restore and a fresh ledger end the run when they succeed.
namespace LedgerMaintenance
{

void Backup(QWidget *parent);
void Restore(QWidget *parent);
void StartFresh(QWidget *parent);

} // namespace LedgerMaintenance
