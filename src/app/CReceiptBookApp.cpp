#include "CReceiptBookApp.h"

#include "SharedValues.h"
#include "data/DataSource.h"
#include "data/StoreSchema.h"
#include "receipts/CReceiptBookDlg.h"
#include "ui/MessageBoxes.h"
#include "users/CLoginDlg.h"

#include <QDir>

StartupSettings CReceiptBookApp::prepare()
{
    SharedValues &values = shared();
    if (values.programFolder == QLatin1String("null"))
        values.programFolder = QDir::currentPath();
    installFaceSubstitutions();
    MessageBoxes::routeNotices();
    DataSource::RegisterDataSource(values.programFolder);
    StoreSchema::createStoreIfMissing(DataSource::databasePath(values.programFolder));
    return StartupSettings::LoadStartupSettings();
}

CReceiptBookApp::FirstWindow CReceiptBookApp::firstWindow(const StartupSettings &startup)
{
    return startup.directLogin != 0 ? FirstWindow::Main : FirstWindow::Login;
}

void CReceiptBookApp::InitInstance()
{
    const StartupSettings startup = prepare();
    if (firstWindow(startup) == FirstWindow::Main) {
        CReceiptBookDlg mainWindow;
        mainWindow.exec();
        return;
    }
    CLoginDlg login;
    login.setUserName(startup.rememberedUser);
    login.exec();
}
