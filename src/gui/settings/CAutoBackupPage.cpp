/*
 * Builds the administrator's automatic-backup settings page and keeps it in step with the backup
 * folder. The constructor loads the stored settings into the controls, and shownSettings reads
 * them back. Save and backUpNow both work from what is shown, not from what was loaded, so unsaved
 * edits count for a backup taken now. showFolderState runs again after each folder change or
 * backup. It reports the newest backup in the folder and the free space of the nearest folder that
 * exists. On a server ledger, a note explains the situation and the folder controls are disabled.
 */
#include "CAutoBackupPage.h"

#include "core/audit/OperationLog.h"

#include "core/store/DataSource.h"
#include "core/store/ServerLogSchema.h"
#include "core/store/StoreConnection.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Choosers.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStorageInfo>

namespace
{

// One count box per rotation kind, starting at its stored value. QSpinBox clamps a stored value
// outside 0 to 999 into that range when it is set.
QSpinBox *countBox(QWidget *parent, const char *id, int value)
{
    auto *box = numbered(new QSpinBox(parent), id);
    box->setRange(0, 999);
    box->setValue(value);
    return box;
}

QString sizeText(qint64 bytes)
{
    // One decimal in traditional 1024-based units, so 1536 bytes shows as about 1.5 KB, written in
    // the current locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// What a machine on a shared server is told here; with the login that owns the ledger, that
// its log is only as strong as that login.
QString serverNote()
{
    QString note = QStringLiteral("帐本保存在共享服务器上，请用服务器自己的备份；"
                                  "“导出备份数据库”仍可把帐本备份到文件。");
    // A connection is opened only to ask who owns the ledger. If it does not open, the note is
    // shown without the login warning.
    StoreConnection store;
    if (store.isOpen() && ServerLogSchema::ownedByLogin(store))
        note += QStringLiteral("\n这台电脑用账本所有者的登录连接服务器，操作记录只和这个登录"
                               "一样可靠：知道它的人能改写记录。请管理员用 zhelvo --setup-server "
                               "为各台电脑建立只能追加记录的登录。");
    return note;
}

} // namespace

// m_settings is declared before the controls, so it is already loaded when the folder field and
// the count boxes read their starting values from it.
CAutoBackupPage::CAutoBackupPage(const QString &userName, QWidget *parent)
    : QWidget(parent), m_userName(userName), m_ledgerPath(DataSource::current().database),
      m_settings(AutoBackupSettings::load(DataSource::current())),
      m_enabled(
          numbered(new QCheckBox(QStringLiteral("结束程序时自动备份(&E)"), this), "autoBackupOn")),
      m_folder(numbered(new QLineEdit(m_settings.folder, this), "backupFolder")),
      m_days(countBox(this, "backupDays", m_settings.counts.days)),
      m_weeks(countBox(this, "backupWeeks", m_settings.counts.weeks)),
      m_months(countBox(this, "backupMonths", m_settings.counts.months)),
      m_lastBackup(numbered(new QLabel(this), "lastBackup")),
      m_freeSpace(numbered(new QLabel(this), "freeSpace"))
{
    m_enabled->setChecked(m_settings.enabled);
    auto *folderLabel = new QLabel(QStringLiteral("备份文件夹(&F)："), this);
    folderLabel->setBuddy(m_folder);
    auto *browse = numbered(new CHoverButton(QStringLiteral("选择(&B)..."), this), "chooseFolder");
    auto *now = numbered(new CHoverButton(QStringLiteral("立即备份(&N)"), this), "backUpNow");
    auto *saveButton = numbered(new CHoverButton(QStringLiteral("保存(&S)"), this), "saveBackup");
    connect(browse, &QPushButton::clicked, this, &CAutoBackupPage::chooseFolder);
    connect(now, &QPushButton::clicked, this, &CAutoBackupPage::backUpNow);
    connect(saveButton, &QPushButton::clicked, this, &CAutoBackupPage::save);
    connect(m_folder, &QLineEdit::editingFinished, this, &CAutoBackupPage::showFolderState);

    auto *layout = new QGridLayout(this);
    int row = 0;
    // On a server ledger, the note points to the server's own backups. The switch, folder field,
    // browse and backup-now buttons are disabled, while the count boxes and Save stay enabled.
    if (DataSource::current().isServer()) {
        auto *server = numbered(new QLabel(serverNote(), this), "serverNote");
        server->setWordWrap(true);
        layout->addWidget(server, row++, 0, 1, 3);
        for (QWidget *control : QList<QWidget *>{m_enabled, m_folder, browse, now})
            control->setEnabled(false);
    }
    layout->addWidget(m_enabled, row++, 0, 1, 3);
    layout->addWidget(folderLabel, row, 0);
    layout->addWidget(m_folder, row, 1);
    layout->addWidget(browse, row++, 2);
    const struct {
        QString text;
        QSpinBox *box;
    } counts[] = {{QStringLiteral("保留每天的备份(&D)："), m_days},
                  {QStringLiteral("保留每周的备份(&W)："), m_weeks},
                  {QStringLiteral("保留每月的备份(&M)："), m_months}};
    // Each label is made the buddy of its box, so its mnemonic moves the focus to that box.
    for (const auto &count : counts) {
        auto *label = new QLabel(count.text, this);
        label->setBuddy(count.box);
        layout->addWidget(label, row, 0);
        layout->addWidget(count.box, row++, 1);
    }
    layout->addWidget(new QLabel(QStringLiteral("每年的备份都会保留。"), this), row++, 1);
    layout->addWidget(m_lastBackup, row++, 0, 1, 3);
    layout->addWidget(m_freeSpace, row++, 0, 1, 3);
    layout->addWidget(now, row, 1);
    layout->addWidget(saveButton, row++, 2);
    layout->setRowStretch(row, 1);
    // Fills the last-backup and free-space lines for the folder as it was loaded.
    showFolderState();
}

AutoBackupSettings CAutoBackupPage::shownSettings() const
{
    AutoBackupSettings settings;
    settings.enabled = m_enabled->isChecked();
    // The folder is trimmed and stored with '/' separators; the field itself shows native
    // separators.
    settings.folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    settings.counts = {m_days->value(), m_weeks->value(), m_months->value()};
    return settings;
}

void CAutoBackupPage::chooseFolder()
{
    const QString chosen =
        Choosers::chooseFolder(this, QStringLiteral("选择备份文件夹"), m_folder->text());
    if (chosen.isEmpty())
        return;
    m_folder->setText(QDir::toNativeSeparators(chosen));
    showFolderState();
}

void CAutoBackupPage::showFolderState()
{
    const QString folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    const QList<BackupFolder::Backup> backups = BackupFolder(folder).backups();
    // The first entry of backups() is reported as the last backup, so the list is read as newest
    // first; an empty list gets its own text.
    m_lastBackup->setText(backups.isEmpty() ? QStringLiteral("上次备份：还没有自动备份")
                                            : QStringLiteral("上次备份：%1，%2")
                                                  .arg(backups.first().taken.toString(
                                                           QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                       sizeText(backups.first().bytes)));
    // The folder may not be made yet: the space of the nearest folder that is there.
    QString existing = folder;
    // Walks up through the parents until one exists; for example, "D:/bak/ledger/new" with only
    // "D:/bak" present becomes "D:/bak". The walk also stops at the root or on an empty string.
    while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QDir::rootPath())
        existing = QFileInfo(existing).path();
    const QStorageInfo storage(existing);
    // An invalid QStorageInfo, for example one for a drive that is not there, shows the space as
    // unknown instead of a number.
    m_freeSpace->setText(
        storage.isValid()
            ? QStringLiteral("文件夹可用空间：%1").arg(sizeText(storage.bytesAvailable()))
            : QStringLiteral("文件夹可用空间：不明"));
}

void CAutoBackupPage::save()
{
    const AutoBackupSettings settings = shownSettings();
    // An empty folder is refused before anything is written.
    if (settings.folder.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("备份文件夹不能为空!"));
        return;
    }
    // A folder that does not exist yet is accepted; only an existing path that is not a folder is
    // refused.
    if (QFileInfo(settings.folder).exists() && !QFileInfo(settings.folder).isDir()) {
        MessageBoxes::warn(this, QStringLiteral("这不是一个文件夹，不能在这里保存备份：\n%1")
                                     .arg(QDir::toNativeSeparators(settings.folder)));
        return;
    }
    if (!settings.save()) {
        MessageBoxes::warn(this, QStringLiteral("自动备份的设置不能写入。"));
        return;
    }
    // m_settings changes only after a successful write, so a failed save leaves it as it was.
    m_settings = settings;
    MessageBoxes::ask(
        this, {QStringLiteral("保存成功！"), QStringLiteral("恭喜"), QMessageBox::Information});
}

void CAutoBackupPage::backUpNow()
{
    // Backs up with the shown settings, saved or not. The folder lines are then refreshed whatever
    // the result, before any message is shown.
    const AutoBackup::Report report = AutoBackup::takeNow(m_ledgerPath, shownSettings());
    showFolderState();
    if (report.result == AutoBackup::Result::Failed) {
        MessageBoxes::warn(this, report.text);
        return;
    }
    // The backup is made; a log that cannot take its row has said so.
    OperationLog::recordBackup(m_userName, report.path);
    MessageBoxes::ask(this,
                      {QStringLiteral("备份成功!\n%1").arg(QDir::toNativeSeparators(report.path)),
                       QString(), QMessageBox::Information});
}
