#pragma once

#include "StartupSettings.h"

// The program's start-up: records the program folder, registers the data source, makes the
// store when the folder has none, loads the fonts and the login choice, then runs the login
// window or, with direct login, the main window until it is closed.
class CReceiptBookApp
{
public:
    enum class FirstWindow { Login, Main };

    static void installQtTranslations();
    // Everything before the first window opens.
    StartupSettings prepare();
    static FirstWindow firstWindow(const StartupSettings &startup);

    // The whole run; returns when the last window has closed.
    void InitInstance();
};
