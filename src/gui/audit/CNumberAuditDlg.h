#pragma once

#include <QDialog>

class CSortListCtrl;
class QDateEdit;
class SortListModel;

// The receipt-number audit of a chosen period ("核对"): missing numbers with the log's word on
// each, doubled numbers, voided receipts and dates that go backwards; the list as a workbook
// ("导出").
class CNumberAuditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CNumberAuditDlg(QWidget *parent = nullptr);

private:
    void layOut();
    void audit();
    void exportToSheet();

    SortListModel *m_rows;
    CSortListCtrl *m_list;
    QDateEdit *m_firstDay;
    QDateEdit *m_lastDay;
};
