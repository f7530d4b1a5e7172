#pragma once

#include <QString>

class QWidget;
struct Session;

// The commands of the data menu: back up, restore and start a fresh ledger, with their
// questions and messages. Restore and a fresh ledger end the run when they succeed.
namespace LedgerMaintenance
{

void Backup(QWidget *parent, const Session &session);
void Restore(QWidget *parent, const Session &session);
// The restore of a backup already chosen, with the same checks, question and steps.
void RestoreFrom(QWidget *parent, const Session &session, const QString &chosen);
// The automatic backups to restore from.
void RestoreFromAutomaticBackup(QWidget *parent, const Session &session);
void StartFresh(QWidget *parent, const Session &session);

} // namespace LedgerMaintenance
