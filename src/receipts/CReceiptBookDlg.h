#pragma once

#include <QDialog>

// The main window: the receipt form above the ledger.
class CReceiptBookDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CReceiptBookDlg(QWidget *parent = nullptr);

    static QString titleFor(const QString &userName, const QString &userRight);
};
