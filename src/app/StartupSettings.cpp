#include "StartupSettings.h"

#include "core/base/TextNumber.h"
#include "core/settings/SettingsStore.h"
#include "core/store/StoreConnection.h"
#include "core/users/Session.h"

StartupSettings StartupSettings::LoadStartupSettings(Session &session, SettingsStore &settings,
                                                     bool storeAnswered)
{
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
    startup.rememberedUser = userSet.text(3);
    startup.directLogin = TextNumber::toInt(userSet.text(4));
    session.userName = startup.rememberedUser;

    StoreCursor user = store.query(QStringLiteral("select * from \"USER\" where userName = ?"),
                                   {session.userName});
    if (user.next())
        session.userRight = user.text(2);
    return startup;
}
