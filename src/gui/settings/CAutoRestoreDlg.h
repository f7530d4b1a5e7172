#pragma once

#include "core/lists/SortListModel.h"
#include "core/maintenance/AutoBackup.h"

#include <QDialog>

class CSortListCtrl;
struct Session;

// "从自动备份恢复": the automatic backups, newest first, with their receipt counts, newest
// receipt numbers and sizes as their manifest lists them (no backup file is opened); the chosen
// one is restored as the data menu's restore does it.
class CAutoRestoreDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAutoRestoreDlg(const Session &session, QWidget *parent = nullptr);

private:
    void restoreChosen();

    const Session &m_session;
    QList<BackupFolder::Backup> m_backups;
    SortListModel *m_rows = new SortListModel;
    CSortListCtrl *m_list;
};
