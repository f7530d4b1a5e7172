#pragma once

#include "core/maintenance/AutoBackup.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The automatic backups page of the settings window, for administrators: on or off, the folder,
// how many daily, weekly and monthly backups the rotation keeps, the last backup and the
// folder's free space, and a backup now.
class CAutoBackupPage : public QWidget
{
    Q_OBJECT
public:
    // The administrator's name, for the log's row of a backup taken now.
    explicit CAutoBackupPage(const QString &userName, QWidget *parent = nullptr);

private:
    AutoBackupSettings shownSettings() const;
    void chooseFolder();
    void showFolderState();
    void save();
    void backUpNow();

    QString m_userName;
    QString m_ledgerPath;
    AutoBackupSettings m_settings;
    QCheckBox *m_enabled;
    QLineEdit *m_folder;
    QSpinBox *m_days;
    QSpinBox *m_weeks;
    QSpinBox *m_months;
    QLabel *m_lastBackup;
    QLabel *m_freeSpace;
};
