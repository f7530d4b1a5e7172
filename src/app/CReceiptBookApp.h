#pragma once

#include "StartupSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/users/Session.h"

// The program's start-up: owns the run's session and settings, registers the data source, makes
// the store when the folder has none, loads the fonts and the login choice, then runs the login
// window or, with direct login, the main window until it is closed.
class CReceiptBookApp
{
public:
    enum class FirstWindow { Login, Main };

    // An empty program folder is the current folder.
    explicit CReceiptBookApp(const QString &programFolder = QString());

    static void installQtTranslations();
    // Everything before the first window opens.
    StartupSettings prepare();
    static FirstWindow firstWindow(const StartupSettings &startup);

    // The whole run; returns when the last window has closed.
    void InitInstance();
    // The main window for the session's user, until it is closed.
    void runMainWindow();
    // The automatic backup of a ledger file that changed, once the windows have closed; says
    // so when it could not be written.
    static void backUpAtTheEnd();

    Session &session() { return m_session; }
    SettingsStore &settings() { return m_settings; }

private:
    Session m_session;
    SettingsStore m_settings;
};
