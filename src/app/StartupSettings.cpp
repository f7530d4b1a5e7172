/*
 * Loads the fonts and form picture first, then the remembered user and direct login from the
 * store, keeping the defaults from the first step that fails.
 */
#include "StartupSettings.h"

#include "core/settings/SettingsStore.h"
#include "core/store/StoreConnection.h"
#include "core/users/DirectLogin.h"
#include "core/users/Session.h"

StartupSettings StartupSettings::LoadStartupSettings(Session &session, SettingsStore &settings,
                                                     bool storeAnswered)
{
    // Done before any check, so the fonts load even when the store did not answer.
    settings.loadFonts();
    settings.loadFormPicture();

    StartupSettings startup;
    if (!storeAnswered)
        return startup;
    StoreConnection store;
    if (!store.isOpen())
        return startup;
    StoreCursor userSet = store.query(QStringLiteral("select * from USER_SET where id = 1"));
    if (!userSet.next())
        return startup;
    // Column 3 of the USER_SET row with id 1 holds the remembered user's name.
    startup.rememberedUser = userSet.text(3);
    session.userName = startup.rememberedUser;
    // Direct login is this machine's choice, and only for a user the ledger holds, with the
    // right the ledger gives them.
    const QString direct = DirectLogin::userFor(store.entry());
    if (direct.isEmpty())
        return startup;
    StoreCursor user =
        store.query(QStringLiteral("select power from \"USER\" where userName = ?"), {direct});
    // A direct-login name the USER table lacks leaves directLogin at 0, so the login window opens
    // with the remembered user.
    if (user.next()) {
        session.userName = direct;
        session.userRight = user.text(0);
        startup.directLogin = 1;
    }
    return startup;
}
