#include "UserStore.h"

#include "Passwords.h"
#include "core/settings/StoredSettings.h"
#include "core/store/StoreConnection.h"

namespace
{

UserStore::User userOf(const StoreCursor &row)
{
    return {row.text(1), row.text(2), row.text(3)};
}

bool storePassword(StoreConnection &store, const QString &name, const QString &password)
{
    const std::optional<QString> hashed = Passwords::hash(password);
    return hashed &&
           store.execute(QStringLiteral("update \"USER\" set code = ? where userName = ?"),
                         {*hashed, name});
}

} // namespace

namespace UserStore
{

std::optional<QList<User>> users()
{
    StoreConnection store;
    if (!store.isOpen())
        return std::nullopt;
    StoreCursor rows = store.query(QStringLiteral("select * from \"USER\" order by userId"));
    if (!rows.isValid())
        return std::nullopt;
    QList<User> all;
    while (rows.next())
        all << userOf(rows);
    return all;
}

bool createDefaultAdministrator()
{
    const std::optional<QString> emptyPassword = Passwords::hash(QString());
    StoreConnection store;
    if (!store.isOpen() || !emptyPassword)
        return false;
    return store.execute(QStringLiteral("insert into \"USER\" (userName, code) values (?, ?)"),
                         {DefaultAdministrator, *emptyPassword}) &&
           SettingsWriter::resetForDefaultAdministrator(DefaultAdministrator, QStringLiteral("0"),
                                                        QStringLiteral("收款收据"), QString());
}

Login logIn(const QString &name, const QString &typedPassword)
{
    StoreConnection store;
    if (!store.isOpen())
        return {LoginResult::CannotOpen, QString()};
    StoreCursor row =
        store.query(QStringLiteral("select * from \"USER\" where userName = ?"), {name});
    if (!row.next())
        return {LoginResult::NoSuchUser, QString()};
    const User user = userOf(row);
    const Passwords::Check check = Passwords::check(user.password, typedPassword);
    if (check == Passwords::Check::Mismatch)
        return {LoginResult::WrongPassword, QString()};
    if (check == Passwords::Check::MatchPlainText)
        storePassword(store, name, typedPassword);
    return {LoginResult::LoggedIn, user.right};
}

bool addUser(const QString &name, const QString &right, const QString &password)
{
    const std::optional<QString> hashed = Passwords::hash(password);
    StoreConnection store;
    return hashed && store.isOpen() &&
           store.execute(QStringLiteral("insert into \"USER\" (userName, power, code)"
                                        " values (?, ?, ?)"),
                         {name, right, *hashed});
}

bool changePassword(const QString &name, const QString &newPassword)
{
    StoreConnection store;
    return store.isOpen() && storePassword(store, name, newPassword);
}

bool deleteUser(const QString &name)
{
    StoreConnection store;
    return store.isOpen() &&
           store.execute(QStringLiteral("delete from \"USER\" where userName = ?"), {name});
}

bool setRight(const QString &name, const QString &right)
{
    StoreConnection store;
    return store.isOpen() &&
           store.execute(QStringLiteral("update \"USER\" set power = ? where userName = ?"),
                         {right, name});
}

} // namespace UserStore
