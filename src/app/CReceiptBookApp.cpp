#include "CReceiptBookApp.h"

#include "SharedValues.h"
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

StartupSettings CReceiptBookApp::prepare()
{
    installQtTranslations();
    SharedValues &values = shared();
    if (values.programFolder == QLatin1String("null"))
        values.programFolder = QDir::currentPath();
    installFaceSubstitutions();
    MessageBoxes::routeNotices();
    DataSource::RegisterDataSource(values.programFolder);
    const DataSource::Entry entry = DataSource::current();
    // A server that does not answer has said so once; it is not asked again at start.
    bool storeAnswered = true;
    if (entry.isServer())
        storeAnswered =
            StoreSchema::createServerStoreIfMissing(entry) != StoreSchema::CreateResult::Failed;
    else if (StoreSchema::createStoreIfMissing(entry.database) ==
             StoreSchema::CreateResult::AlreadyThere)
        StoreSchema::addMissingIndexes(entry.database);
    return StartupSettings::LoadStartupSettings(storeAnswered);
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
        CReceiptBookDlg mainWindow;
        mainWindow.run();
        return;
    }
    CLoginDlg login;
    login.setUserName(startup.rememberedUser);
    login.exec();
}
