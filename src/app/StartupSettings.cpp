#include "StartupSettings.h"

#include "SharedValues.h"
#include "core/base/TextNumber.h"
#include "core/store/StoreConnection.h"

StartupSettings StartupSettings::LoadStartupSettings(bool storeAnswered)
{
    SharedValues &values = shared();
    values.printFonts = PrintFonts::LoadPrintFonts(values.programFolder);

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
    values.userName = startup.rememberedUser;

    StoreCursor user =
        store.query(QStringLiteral("select * from \"USER\" where userName = ?"), {values.userName});
    if (user.next())
        values.userRight = user.text(2);
    return startup;
}
