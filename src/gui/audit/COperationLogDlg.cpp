/*
 * A dialog that shows the operation log through a LogRows model and lets an administrator narrow
 * it, check its hash chain and export it. The constructor fills the user and action boxes, lays
 * out the filter grid above the list, and fills the rows once with an empty filter. Each 查询 press
 * builds a LogFilter from the controls through filter() and refills the same model. A later export
 * therefore writes exactly the rows last shown.
 */
#include "COperationLogDlg.h"

#include "ListWindowLayout.h"
#include "core/audit/LogChain.h"
#include "core/audit/LogRows.h"
#include "core/audit/OperationLog.h"
#include "core/reports/SheetExport.h"
#include "core/users/UserStore.h"
#include "gui/controls/CalendarKeys.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/reports/SheetFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

COperationLogDlg::COperationLogDlg(QWidget *parent)
    : QDialog(parent), m_rows(new LogRows), m_list(new CSortListCtrl(m_rows, this)),
      m_dayFilter(numbered(new QCheckBox(QStringLiteral("日期(&D)："), this), "logDays")),
      m_firstDay(dayPicker(this, "logFirstDay", QDate::currentDate().addMonths(-1))),
      m_lastDay(dayPicker(this, "logLastDay", QDate::currentDate())),
      m_user(numbered(new QComboBox(this), "logUser")),
      m_action(numbered(new QComboBox(this), "logAction")),
      m_number(numbered(new QLineEdit(this), "logNumber"))
{
    setWindowTitle(QStringLiteral("操作记录"));
    m_list->setObjectName(QStringLiteral("logList"));
    m_list->setColumns({{QStringLiteral("序号"), 60},
                        {QStringLiteral("时间"), 140},
                        {QStringLiteral("用户"), 80},
                        {QStringLiteral("电脑"), 90},
                        {QStringLiteral("操作"), 80},
                        {QStringLiteral("收据编号"), 80},
                        {QStringLiteral("操作前"), 240},
                        {QStringLiteral("操作后"), 240}});
    // The day range only counts while 日期 is ticked, so the pickers start disabled and follow the
    // box's state.
    for (QDateEdit *day : {m_firstDay, m_lastDay}) {
        day->setEnabled(false);
        connect(m_dayFilter, &QCheckBox::toggled, day, &QWidget::setEnabled);
    }
    // The blank first entry lets the box start empty. Being editable, it also takes a typed name
    // that is not among the stored users. If the user list cannot be read, only the blank entry is
    // offered.
    m_user->setEditable(true);
    m_user->addItem(QString());
    if (const std::optional<QList<UserStore::User>> users = UserStore::users()) {
        for (const UserStore::User &user : *users)
            m_user->addItem(user.name);
    }
    // 全部 carries no data, so choosing it gives an empty action code in filter(). Every other entry
    // shows LogAction::label but carries the code itself.
    m_action->addItem(QStringLiteral("全部"));
    for (const QString &code : LogAction::codes())
        m_action->addItem(LogAction::label(code), code);
    layOut();
    resize(1000, 560);
    m_rows->fill({});
    m_list->setFocus();
}

void COperationLogDlg::layOut()
{
    auto *filters = new QGridLayout;
    // Puts a buddy label in the given cell and its control in the next column, so the label's
    // mnemonic moves focus to the control.
    const auto labelled = [this, filters](int row, int column, const QString &text,
                                          QWidget *control) {
        auto *label = new QLabel(text, this);
        label->setBuddy(control);
        filters->addWidget(label, row, column);
        filters->addWidget(control, row, column + 1);
    };
    filters->addWidget(m_dayFilter, 0, 0);
    filters->addWidget(m_firstDay, 0, 1);
    labelled(0, 2, QStringLiteral("至"), m_lastDay);
    labelled(1, 0, QStringLiteral("用户(&U)："), m_user);
    labelled(1, 2, QStringLiteral("操作(&A)："), m_action);
    labelled(1, 4, QStringLiteral("收据编号(&N)："), m_number);
    auto *query = numbered(new QPushButton(QStringLiteral("查询(&Q)"), this), "logQuery");
    // 查询 is the default button, so Enter in any filter field runs the query; the buttons under the
    // list are not auto-default.
    query->setDefault(true);
    connect(query, &QPushButton::clicked, this, &COperationLogDlg::showFiltered);
    filters->addWidget(query, 1, 6);

    layOutListWindow(this, filters, m_list,
                     {{QStringLiteral("核对记录(&V)"), "logVerify", [this] { verifyChain(); }},
                      {QStringLiteral("导出(&E)"), "logExport", [this] { exportToSheet(); }}});
}

LogFilter COperationLogDlg::filter() const
{
    LogFilter chosen;
    // Unticked, the day fields of the filter stay as LogFilter initialises them.
    if (m_dayFilter->isChecked()) {
        chosen.firstDay = m_firstDay->date();
        chosen.lastDay = m_lastDay->date();
    }
    chosen.userName = m_user->currentText().trimmed();
    chosen.action = m_action->currentData().toString();
    chosen.receiptNumber = m_number->text().trimmed();
    return chosen;
}

void COperationLogDlg::showFiltered()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_rows->fill(filter());
    QApplication::restoreOverrideCursor();
}

void COperationLogDlg::verifyChain()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<LogChain::Verdict> verdict = LogChain::verify();
    QApplication::restoreOverrideCursor();
    if (!verdict)
        return; // the store or the key said why
    // An intact chain is reported with the information icon and a broken one with the critical
    // icon; the wording is the verdict's own text.
    MessageBoxes::ask(this, {verdict->text(), QStringLiteral("核对记录"),
                             verdict->intact() ? QMessageBox::Information : QMessageBox::Critical});
}

void COperationLogDlg::exportToSheet()
{
    SheetFiles::saveAndOpen(this, QStringLiteral("操作记录"),
                            [this](const QString &path, WorkProgress &progress) {
                                return SheetExport::writeLedger(path, *m_rows, -1, progress);
                            });
}
