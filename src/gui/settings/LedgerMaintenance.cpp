/*
 * Carries out backup, restore and starting afresh on the live ledger. Every restore passes
 * refusedRestore first and then restoreAllowed, whether it comes from a chosen file or from the
 * automatic-backup dialog through RestoreFrom. restoreAllowed checks the file, measures what the
 * live ledger would lose, and asks about a log that does not verify. It then confirms with the
 * user before handing the work to StoreMaintenance. A successful restore or fresh start shows
 * where the replaced ledger was kept, asks for a restart and ends the run.
 */
#include "LedgerMaintenance.h"

#include "CAutoRestoreDlg.h"
#include "CFileExportDialog.h"
#include "core/audit/OperationLog.h"
#include "core/base/Notices.h"
#include "core/maintenance/ProgramExit.h"
#include "core/maintenance/RestoreCheck.h"
#include "core/maintenance/StoreMaintenance.h"
#include "core/store/DataSource.h"
#include "core/users/Session.h"
#include "gui/controls/Choosers.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/ProgressWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace
{

const QString Caution = QStringLiteral("注意");

QString livePath(const Session &session)
{
    // The live ledger is located from the session's program folder; no path is taken from the user
    // here.
    return DataSource::databasePath(session.programFolder);
}

// Restoring or starting afresh on a shared server would wipe the ledger of every machine.
bool refusedOnServer(QWidget *parent, const QString &what)
{
    const DataSource::Entry store = DataSource::current();
    if (!store.isServer())
        return false;
    MessageBoxes::warn(parent, QStringLiteral("帐本保存在共享服务器 %1 上，%2会清除所有电脑共用的"
                                              "帐本，不能在这里进行。")
                                   .arg(store.serverName(), what));
    return true;
}

void inform(QWidget *parent, const QString &text)
{
    MessageBoxes::ask(parent, {text, QString(), QMessageBox::Information});
}

// Restoring and starting afresh replace the whole ledger, its users included.
bool refusedToOrdinaryUser(QWidget *parent, const Session &session)
{
    if (!session.isOrdinaryUser())
        return false;
    MessageBoxes::warn(parent, QStringLiteral("只有管理员才能恢复数据库或重新记账!"));
    return true;
}

// The restart request, and where the replaced ledger is kept.
QString withKeptPlace(const QString &text, const StoreMaintenance::Outcome &outcome)
{
    // outcome.kept is where the replaced ledger was kept; it is appended to the success message
    // with native separators.
    return text +
           QStringLiteral("\n原数据库保存在：\n%1").arg(QDir::toNativeSeparators(outcome.kept));
}

bool confirmed(QWidget *parent, const QString &text, const QString &caption)
{
    // No is the default button, so pressing Enter declines.
    return MessageBoxes::ask(parent, {text, caption, QMessageBox::Warning,
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) ==
           QMessageBox::Yes;
}

// Restoring replaces the ledger of every machine on a server, and is an administrator's action.
bool refusedRestore(QWidget *parent, const Session &session)
{
    // The user check runs first, so an ordinary user on a server sees only the administrator
    // warning.
    return refusedToOrdinaryUser(parent, session) ||
           refusedOnServer(parent, QStringLiteral("恢复数据库"));
}

// Why the chosen file cannot be restored; empty when it can.
QString refusalOf(RestoreCheck::Source source, const QString &chosen)
{
    const QString file = QDir::toNativeSeparators(chosen);
    // Usable maps to an empty string, which restoreAllowed takes as the sign to go on. Each other
    // refusal except the live-ledger case names the file.
    switch (source) {
    case RestoreCheck::Source::Usable:
        return QString();
    case RestoreCheck::Source::LiveLedgerItself:
        return QStringLiteral("试图用原数据库进行恢复,操作失败!");
    case RestoreCheck::Source::NotALedger:
        return QStringLiteral("所选文件不是收款收据的数据库，不能用来恢复!\n%1").arg(file);
    case RestoreCheck::Source::Busy:
        return QStringLiteral("所选文件正被另一个程序使用，请稍后再试。\n%1").arg(file);
    case RestoreCheck::Source::OtherColumnTypes:
        return QStringLiteral("所选数据库的栏目类型与本程序的不同，恢复后收据不能正确保存，"
                              "不能用来恢复!\n%1")
            .arg(file);
    }
    return QString();
}

// A log that does not check out is restored only when the administrator says so.
bool logAccepted(QWidget *parent, const Session &session, const QString &chosen)
{
    // With no verdict, the restore goes on without asking; only a verdict that is present and not
    // intact needs a yes.
    const std::optional<LogChain::Verdict> verdict =
        RestoreCheck::logVerdict(livePath(session), chosen);
    if (!verdict || verdict->intact())
        return true;
    return confirmed(
        parent,
        QStringLiteral("所选数据库的操作记录核对不符：%1\n\n恢复后“核对记录”会报告这一处"
                       "不符。是否仍要用它恢复？")
            .arg(verdict->text()),
        Caution);
}

// The restore question: what the live ledger loses and where it will be kept.
QString restoreQuestion(const Session &session, const RestoreCheck::Loss &loss)
{
    QString text =
        QStringLiteral("进行数据恢复操作后，现有数据将会被全部覆盖，是否继续数据恢复操作？");
    // The loss paragraph appears only when some live receipts are missing from the chosen file. It
    // gives their count, their first and last numbers and the newest date.
    if (loss.receipts > 0)
        text += QStringLiteral("\n\n现有帐本中有 %1 张收据不在所选数据库中（编号 %2 至 %3，"
                               "最近一张的日期 %4），恢复后它们不在帐本中，它们的编号也不会再用。")
                    .arg(loss.receipts)
                    .arg(loss.firstNumber, loss.lastNumber, loss.newestDate);
    // The location shown is the folder that holds the live ledger, not the file's own path.
    return text + QStringLiteral("\n\n现有帐本将完整保存在：\n%1")
                      .arg(QDir::toNativeSeparators(QFileInfo(livePath(session)).absolutePath()));
}

// The restore of a chosen file, once the clerk may restore at all.
void restoreAllowed(QWidget *parent, const Session &session, const QString &chosen)
{
    // The steps run in order: file check, loss measurement, log question, then the overwrite
    // confirmation. Any refusal stops the restore before StoreMaintenance is called.
    const QString refusal = refusalOf(RestoreCheck::check(livePath(session), chosen), chosen);
    if (!refusal.isEmpty()) {
        MessageBoxes::warn(parent, refusal);
        return;
    }
    const std::optional<RestoreCheck::Loss> loss = RestoreCheck::loss(livePath(session), chosen);
    // When no loss figure can be taken, the store is reported as busy and nothing is restored.
    if (!loss) {
        MessageBoxes::warn(parent, Notices::StoreBusy);
        return;
    }
    if (!logAccepted(parent, session, chosen) ||
        !confirmed(parent, restoreQuestion(session, *loss), Caution))
        return;
    ProgressWindow progress(parent, QStringLiteral("正在恢复数据库..."));
    const StoreMaintenance::Outcome outcome =
        StoreMaintenance::restore(session.userName, livePath(session), chosen, progress);
    progress.finish();
    // A cancelled restore returns without any message.
    if (progress.wasCancelled())
        return;
    if (!outcome.done) {
        MessageBoxes::warn(parent, QStringLiteral("数据库恢复不成功，原有数据没有改变!"));
        return;
    }
    // The current directory goes back to the program folder before the restart message, as Backup
    // does after its chooser.
    QDir::setCurrent(session.programFolder);
    inform(parent, withKeptPlace(QStringLiteral("数据库恢复成功!\n请重新运行程序!"), outcome));
    QThread::msleep(200);
    // The run ends with code 0 once the user has read the message and after a 200 ms pause.
    ProgramExit::endRun(0);
}

} // namespace

namespace LedgerMaintenance
{

void Backup(QWidget *parent, const Session &session)
{
    const QString suggested = StoreMaintenance::suggestedBackupName(QDate::currentDate());
    CFileExportDialog chooser(QStringLiteral("导出"), QStringLiteral("数据库文件(*.zvd)"),
                              suggested, parent);
    chooser.setWindowTitle(QStringLiteral("导出备份数据库"));
    // This one filter replaces the filter list built from the type list in the constructor.
    chooser.setNameFilter(QStringLiteral("数据库文件(.zvd) (*.zvd)"));
    const QString target = Choosers::chooseSaveFileIn(chooser, chooser.windowTitle(), suggested);
    // A target that names the live ledger or its work file is refused before anything is written.
    if (!target.isEmpty() && RestoreCheck::namesLedgerOrItsWorkFile(livePath(session), target)) {
        MessageBoxes::warn(parent, QStringLiteral("试图把备份写到原数据库上,操作失败!"));
    } else if (!target.isEmpty()) {
        const DataSource::Entry store = DataSource::current();
        // A server ledger is backed up from its server entry, a local one from the live file path.
        const bool done = store.isServer() ? StoreMaintenance::backupServer(store, target)
                                           : StoreMaintenance::backup(livePath(session), target);
        // The backup is made; a log that cannot take its row has said so.
        if (done)
            OperationLog::recordBackup(session.userName, target);
        inform(parent,
               done ? QStringLiteral("数据库备份成功!") : QStringLiteral("数据库备份不成功!"));
    }
    // Runs whatever happened, cancellation included, so the program folder is always the current
    // directory afterwards.
    QDir::setCurrent(session.programFolder);
}

void Restore(QWidget *parent, const Session &session)
{
    if (refusedRestore(parent, session))
        return;
    const QString chosen = Choosers::chooseOpenFile(parent, QStringLiteral("导入恢复数据库"),
                                                    QStringLiteral("数据库文件(.zvd) (*.zvd)"));
    // An empty choice means the user cancelled, and nothing happens.
    if (!chosen.isEmpty())
        restoreAllowed(parent, session, chosen);
}

void RestoreFromAutomaticBackup(QWidget *parent, const Session &session)
{
    if (refusedRestore(parent, session))
        return;
    // The dialog restores through RestoreFrom, which runs refusedRestore again before
    // restoreAllowed.
    CAutoRestoreDlg backups(session, parent);
    backups.exec();
}

void RestoreFrom(QWidget *parent, const Session &session, const QString &chosen)
{
    // Used by the automatic-backup dialog. It checks permission again itself, so a caller that
    // skips Restore's check cannot bypass it.
    if (!refusedRestore(parent, session))
        restoreAllowed(parent, session, chosen);
}

void StartFresh(QWidget *parent, const Session &session)
{
    if (refusedToOrdinaryUser(parent, session) ||
        refusedOnServer(parent, QStringLiteral("重新记账")))
        return;
    if (!confirmed(parent,
                   QStringLiteral("重新记账会清空帐本中所有记录，强烈建议先进行导出备份数据库！"
                                  "\n\n请慎重选择是否重新记账？"),
                   QStringLiteral("重新记账")))
        return;
    const QString templatePath =
        QDir(session.programFolder).filePath(QStringLiteral("newZVPrintData.nzvd"));
    const StoreMaintenance::Outcome outcome =
        StoreMaintenance::startFresh(session.userName, livePath(session), templatePath);
    // Unlike a restore, there is no progress window or cancel. A failure leaves the old ledger and
    // says so.
    if (!outcome.done) {
        MessageBoxes::warn(parent, QStringLiteral("不能开始新的记账，原有帐本没有改变!"));
        return;
    }
    // The run ends straight after this message, with code 0.
    MessageBoxes::ask(parent, {withKeptPlace(QStringLiteral("开始新的记账，请重启软件！"), outcome),
                               QString(), QMessageBox::NoIcon});
    ProgramExit::endRun(0);
}

} // namespace LedgerMaintenance
