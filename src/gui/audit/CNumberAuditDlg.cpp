/*
 * A dialog that runs the receipt-number audit over a day range and lists its findings. The
 * constructor builds the list and the two date pickers, lays them out and runs audit() once, so
 * the window opens already filled for the first of the current month up to today. Pressing 核对, the
 * default button, runs NumberAudit::findings again for the chosen days and replaces the rows. 导出
 * writes whatever the same row model holds to a workbook.
 */
#include "CNumberAuditDlg.h"

#include "ListWindowLayout.h"
#include "core/lists/SortListModel.h"
#include "core/reports/NumberAudit.h"
#include "core/reports/SheetExport.h"
#include "gui/controls/CalendarKeys.h"
#include "gui/controls/Controls.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/reports/SheetFiles.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CNumberAuditDlg::CNumberAuditDlg(QWidget *parent)
    : QDialog(parent), m_rows(new SortListModel), m_list(new CSortListCtrl(m_rows, this)),
      m_firstDay(dayPicker(this, "auditFirstDay",
                           QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1))),
      m_lastDay(dayPicker(this, "auditLastDay", QDate::currentDate()))
{
    setWindowTitle(QStringLiteral("收据编号核对"));
    m_list->setObjectName(QStringLiteral("auditList"));
    const QStringList &headings = NumberAudit::headings();
    // Column titles are looked up in NumberAudit::headings() by the audit's own indexes, so the
    // column order is fixed here while the words stay with the audit.
    m_list->setColumns({{headings[NumberAudit::Number], 110},
                        {headings[NumberAudit::Finding], 80},
                        {headings[NumberAudit::Detail], 260},
                        {headings[NumberAudit::Date], 140}});
    layOut();
    resize(680, 480);
    audit();
    m_firstDay->setFocus();
}

void CNumberAuditDlg::layOut()
{
    auto *period = new QHBoxLayout;
    auto *from = new QLabel(QStringLiteral("收据日期(&D)："), this);
    from->setBuddy(m_firstDay);
    auto *to = new QLabel(QStringLiteral("至"), this);
    to->setBuddy(m_lastDay);
    auto *check = numbered(new QPushButton(QStringLiteral("核对(&K)"), this), "auditRun");
    check->setDefault(true);
    connect(check, &QPushButton::clicked, this, &CNumberAuditDlg::audit);
    for (QWidget *control : QList<QWidget *>{from, m_firstDay, to, m_lastDay, check})
        period->addWidget(control);
    period->addStretch();

    layOutListWindow(this, period, m_list,
                     {{QStringLiteral("导出(&E)"), "auditExport", [this] { exportToSheet(); }}});
}

void CNumberAuditDlg::audit()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<std::vector<QStringList>> found =
        NumberAudit::findings(m_firstDay->date(), m_lastDay->date());
    QApplication::restoreOverrideCursor();
    // No result leaves the previous rows in the list rather than emptying it.
    if (found)
        m_rows->setRows(std::move(*found));
}

void CNumberAuditDlg::exportToSheet()
{
    SheetFiles::saveAndOpen(this, windowTitle(),
                            [this](const QString &path, WorkProgress &progress) {
                                return SheetExport::writeLedger(path, *m_rows, -1, progress);
                            });
}
