#pragma once

#include <QString>

class SettingsStore;
struct Session;

// The login choice read at start: who logged in last and whether the next start skips the login
// window. The remembered user and that user's right go into the session.
struct StartupSettings {
    QString rememberedUser;
    int directLogin = 0;

    // Reads the print fonts and, unless the store did not answer at start, the login choice.
    static StartupSettings LoadStartupSettings(Session &session, SettingsStore &settings,
                                               bool storeAnswered = true);
};
