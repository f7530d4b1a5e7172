#pragma once

#include <QDialog>

class QComboBox;

// Chooses the printer receipts go to, among the printers of the system.
class CPrinterSelectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPrinterSelectDlg(QWidget *parent = nullptr);

    void save();

private:
    QComboBox *m_printers;
};
