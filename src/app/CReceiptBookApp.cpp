#include "CReceiptBookApp.h"

#include "core/audit/LogHead.h"
#include "core/audit/LogKey.h"
#include "core/audit/ServerLogHandover.h"

#include "core/users/UserStore.h"

#include "core/base/PrivateFiles.h"
#include "core/maintenance/AutoBackup.h"
#include "core/store/DataSource.h"
#include "core/store/StoreSchema.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/users/CLoginDlg.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

void CReceiptBookApp::installQtTranslations()
{
    // Qt's own texts (dialog buttons, choosers, edit menus) in Chinese, like the program's.
    static QTranslator *translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

namespace
{

QString folderOrCurrent(const QString &folder)
{
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

} // namespace

CReceiptBookApp::CReceiptBookApp(const QString &programFolder)
    : m_session{folderOrCurrent(programFolder), QString(), QString()},
      m_settings(m_session.programFolder)
{
}

StartupSettings CReceiptBookApp::prepare()
{
    // Receipts and password hashes are the clerk's alone, whatever the account's own mask.
    PrivateFiles::restrictNewFiles();
    installQtTranslations();
    installFaceSubstitutions();
    MessageBoxes::routeNotices();
    DataSource::RegisterDataSource(m_session.programFolder);
    const DataSource::Entry entry = DataSource::current();
    // A server that does not answer has said so once; it is not asked again at start.
    bool storeAnswered = true;
    if (entry.isServer()) {
        storeAnswered =
            StoreSchema::createServerStoreIfMissing(entry) != StoreSchema::CreateResult::Failed;
        // The machine that holds the key of an earlier version's log hands it to the server;
        // the others start without waiting for the numbering lock.
        if (storeAnswered && LogKey::existing(entry))
            ServerLogHandover::handOver(entry);
    } else if (StoreSchema::createStoreIfMissing(entry.database) ==
               StoreSchema::CreateResult::AlreadyThere)
        StoreSchema::addMissingTables(entry.database);
    // A ledger an earlier version made open to every account becomes the clerk's alone.
    if (!entry.isServer())
        PrivateFiles::makePrivate(entry.database);
    return StartupSettings::LoadStartupSettings(m_session, m_settings, storeAnswered);
}

CReceiptBookApp::FirstWindow CReceiptBookApp::firstWindow(const StartupSettings &startup)
{
    return startup.directLogin != 0 ? FirstWindow::Main : FirstWindow::Login;
}

void CReceiptBookApp::InitInstance()
{
    const StartupSettings startup = prepare();
    // The run ends when the main window is closed, not when it hides for the print preview.
    QApplication::setQuitOnLastWindowClosed(false);
    if (firstWindow(startup) == FirstWindow::Main) {
        UserStore::recordDirectLogin(m_session.userName);
        runMainWindow();
    } else {
        CLoginDlg login(m_session);
        login.setUserName(startup.rememberedUser);
        if (login.exec() == QDialog::Accepted)
            runMainWindow();
    }
    // After the windows have closed: a backup never holds up the clerk's work.
    backUpAtTheEnd();
}

void CReceiptBookApp::backUpAtTheEnd()
{
    const DataSource::Entry store = DataSource::current();
    if (store.isServer())
        return;
    // Where the log ends now, for the next check to compare with.
    LogHead::rememberNow(store);
    const AutoBackup::Report report =
        AutoBackup::atEndOfRun(store.database, AutoBackupSettings::load(store));
    if (report.result == AutoBackup::Result::Failed)
        MessageBoxes::warn(nullptr, report.text);
}

void CReceiptBookApp::runMainWindow()
{
    CReceiptBookDlg mainWindow(m_session, m_settings);
    mainWindow.run();
}
