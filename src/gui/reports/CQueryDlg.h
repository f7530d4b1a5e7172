#pragma once

#include "core/reports/ReceiptQuery.h"

#include <QDialog>

class Ledger;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// The query window: filters on the receipt fields; each query replaces the rows of the main
// window's ledger and leaves the window open for the next one.
class CQueryDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CQueryDlg(Ledger &ledger, QWidget *parent = nullptr);

    ReceiptQuery filters() const;
    void OnOK();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // "无限" while empty and unfocused, digits and a minus sign only; true: the event is taken.
    bool filterAmountEdit(QLineEdit *edit, QEvent *event);
    void wheelEvent(QWheelEvent *event) override;

private:
    QComboBox *addFilterCombo(const char *id, bool tips);
    void fillBoxes();
    void layOut();
    void stepAmount(QLineEdit *edit, int step, int lowest);

    Ledger &m_ledger;
    QComboBox *m_number;
    QCheckBox *m_dateFilter;
    QDateEdit *m_firstDay;
    QDateEdit *m_lastDay;
    QComboBox *m_payer;
    QComboBox *m_items;
    QLineEdit *m_lowest;
    QLineEdit *m_highest;
    QComboBox *m_payModule;
    QComboBox *m_company;
    QComboBox *m_payee;
    QComboBox *m_remark;
    QComboBox *m_status;
};
