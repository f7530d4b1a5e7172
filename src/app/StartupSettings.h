#pragma once

#include <QString>

// The login choice read at start: who logged in last and whether the next start skips the login
// window. Also sets the current user and that user's right in the shared values.
struct StartupSettings {
    QString rememberedUser;
    int directLogin = 0;

    // Reads the print fonts and, unless the store did not answer at start, the login choice.
    static StartupSettings LoadStartupSettings(bool storeAnswered = true);
};
