/*
 * Lists the automatic backups in the folder named by the stored settings and restores the one
 * picked. m_backups and the list rows are filled in the same order, so a selected row number
 * indexes m_backups directly. The restore itself, with its permission checks and confirmations,
 * goes through LedgerMaintenance::RestoreFrom.
 */
#include "CAutoRestoreDlg.h"

#include "LedgerMaintenance.h"
#include "core/store/DataSource.h"
#include "core/users/Session.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/reports/CSortListCtrl.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

// m_rows is declared before m_list and made by its default initializer, so the model exists when
// the list is built on it.
CAutoRestoreDlg::CAutoRestoreDlg(const Session &session, QWidget *parent)
    : QDialog(parent), m_session(session),
      m_list(numbered(new CSortListCtrl(m_rows, this), "autoBackups"))
{
    setWindowTitle(QStringLiteral("从自动备份恢复"));
    const AutoBackupSettings settings = AutoBackupSettings::load(DataSource::current());
    // The folder comes from the stored settings, not from any edits still unsaved on the settings
    // page.
    m_backups = BackupFolder(settings.folder).backups();
    std::vector<QStringList> rows;
    for (const BackupFolder::Backup &backup : m_backups)
        rows.push_back(
            {backup.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             QString::number(backup.receipts), backup.newestNumber,
             QLocale().formattedDataSize(backup.bytes, 1, QLocale::DataSizeTraditionalFormat)});
    m_rows->setRows(std::move(rows));
    m_list->setColumns({{QStringLiteral("备份时间"), 150},
                        {QStringLiteral("收据张数"), 80, Qt::AlignRight},
                        {QStringLiteral("最新收据编号"), 110},
                        {QStringLiteral("大小"), 80, Qt::AlignRight}});
    // When there are backups, the first row, the newest, is preselected so Restore works at once.
    // With none, Restore is disabled below.
    if (!m_backups.isEmpty())
        m_list->selectOnly(0);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CAutoRestoreDlg::restoreChosen);

    auto *restore = numbered(new CHoverButton(QStringLiteral("恢复(&R)"), this), "restoreBackup");
    auto *close = numbered(new CHoverButton(QStringLiteral("关闭(&C)"), this), "closeBackups");
    restore->setEnabled(!m_backups.isEmpty());
    connect(restore, &QPushButton::clicked, this, &CAutoRestoreDlg::restoreChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restore);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QDir::toNativeSeparators(settings.folder), this));
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(480, 320);
}

void CAutoRestoreDlg::restoreChosen()
{
    // Both a double-click and the Restore button come here. A negative row means nothing is
    // selected. The dialog stays open after RestoreFrom returns, unless that call ends the run.
    const int row = m_list->firstSelectedRow();
    if (row < 0) {
        MessageBoxes::warn(this, QStringLiteral("请选择需要恢复的备份!"));
        return;
    }
    LedgerMaintenance::RestoreFrom(this, m_session, m_backups[row].path);
}
