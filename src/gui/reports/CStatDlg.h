#pragma once

#include "core/reports/MonthlyStatistics.h"

#include "core/lists/SortListModel.h"
#include <QDialog>

class CSortListCtrl;
class QCheckBox;
class QDateEdit;
class QLabel;
class QWidget;

// The statistics window: the amounts of a month, or of every receipt, by item or by payer, with
// the receipts behind a row on a right-click and an export of the list.
class CStatDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CStatDlg(QWidget *parent = nullptr);

    void runStatistic(MonthlyStatistics::Grouping grouping);
    // The receipts of the selected group, for the month and check box as they are now.
    void showDetail();
    void ExportStatisticsToSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    std::optional<QDate> chosenMonth() const;
    void openRowMenu(const QPoint &globalPosition);

    QWidget *m_controls;
    QDateEdit *m_month;
    QCheckBox *m_allRecords;
    SortListModel *m_rows = new SortListModel;
    CSortListCtrl *m_list;
    QLabel *m_totals;
    MonthlyStatistics::Grouping m_grouping = MonthlyStatistics::Grouping::ByItem;
    QString m_periodLabel;
    Money::Fen m_total = 0;
};
