#pragma once

#include <QDialog>

class SettingsStore;

class QComboBox;

// Chooses the printer receipts go to, among the printers of the system.
class CPrinterSelectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPrinterSelectDlg(SettingsStore &settings, QWidget *parent = nullptr);

    void save();

private:
    SettingsStore &m_settings;
    QComboBox *m_printers;
};
