#pragma once

#include <QDialog>

class CSortListCtrl;
class LogRows;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
struct LogFilter;

// The operation log, newest first: filters by day range, user, action and receipt number
// ("查询"), sorting by a click on a column, the list as a workbook ("导出"), and the check of the
// whole hash chain ("核对记录"), which names the first row that does not fit.
class COperationLogDlg : public QDialog
{
    Q_OBJECT
public:
    explicit COperationLogDlg(QWidget *parent = nullptr);

private:
    void layOut();
    LogFilter filter() const;
    void showFiltered();
    void verifyChain();
    void exportToSheet();

    LogRows *m_rows;
    CSortListCtrl *m_list;
    QCheckBox *m_dayFilter;
    QDateEdit *m_firstDay;
    QDateEdit *m_lastDay;
    QComboBox *m_user;
    QComboBox *m_action;
    QLineEdit *m_number;
};
