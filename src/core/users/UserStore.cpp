#include "UserStore.h"

#include "Passwords.h"
#include "core/audit/OperationLog.h"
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

// Runs a statement on table USER together with the log's row of the change.
bool changeRecorded(const QString &byUser, const QString &statement, const QVariantList &values,
                    const LogEvent &event)
{
    StoreConnection store;
    if (!OperationLog::beginRecorded(store))
        return false;
    // A user another machine deleted meanwhile changes nothing, and nothing is recorded.
    const std::optional<int> changed = store.changeRows(statement, values);
    return changed && *changed > 0 && OperationLog::append(store, byUser, event) && store.commit();
}

LogEvent userEvent(const QString &action, const QString &name, const QString &right = QString())
{
    QList<std::pair<QString, QString>> values = {{QStringLiteral("user"), name}};
    if (!right.isNull())
        values.append({QStringLiteral("right"), right});
    return {action, 0, QString(), QString(), OperationLog::details(values)};
}

// A login is recorded when the log can take it; the clerk is not kept out when it cannot.
void recordLogin(const LogEvent &event, const QString &name)
{
    OperationLog::record(name, {event});
}

UserStore::Login checkLogin(const QString &name, const QString &typedPassword)
{
    StoreConnection store;
    if (!store.isOpen())
        return {UserStore::LoginResult::CannotOpen, QString()};
    StoreCursor row =
        store.query(QStringLiteral("select * from \"USER\" where userName = ?"), {name});
    if (!row.next())
        return {UserStore::LoginResult::NoSuchUser, QString()};
    const UserStore::User user = userOf(row);
    const Passwords::Check check = Passwords::check(user.password, typedPassword);
    if (check == Passwords::Check::Mismatch)
        return {UserStore::LoginResult::WrongPassword, QString()};
    if (check == Passwords::Check::MatchPlainText)
        storePassword(store, name, typedPassword);
    return {UserStore::LoginResult::LoggedIn, user.right};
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
    // Recorded once the check's connection is closed, which would hold off the log's write.
    const Login login = checkLogin(name, typedPassword);
    if (login.result != LoginResult::CannotOpen)
        recordLogin(userEvent(login.result == LoginResult::LoggedIn ? LogAction::Login
                                                                    : LogAction::LoginRefused,
                              name),
                    name);
    return login;
}

void recordDirectLogin(const QString &name)
{
    LogEvent event = userEvent(LogAction::Login, name);
    event.fieldsAfter = OperationLog::details(
        {{QStringLiteral("user"), name}, {QStringLiteral("direct"), QStringLiteral("1")}});
    recordLogin(event, name);
}

bool addUser(const QString &byUser, const QString &name, const QString &right,
             const QString &password)
{
    const std::optional<QString> hashed = Passwords::hash(password);
    return hashed &&
           changeRecorded(byUser,
                          QStringLiteral("insert into \"USER\" (userName, power, code)"
                                         " values (?, ?, ?)"),
                          {name, right, *hashed}, userEvent(LogAction::UserAdded, name, right));
}

bool changePassword(const QString &byUser, const QString &name, const QString &newPassword)
{
    const std::optional<QString> hashed = Passwords::hash(newPassword);
    return hashed &&
           changeRecorded(byUser, QStringLiteral("update \"USER\" set code = ? where userName = ?"),
                          {*hashed, name}, userEvent(LogAction::PasswordChanged, name));
}

bool deleteUser(const QString &byUser, const QString &name)
{
    return changeRecorded(byUser, QStringLiteral("delete from \"USER\" where userName = ?"), {name},
                          userEvent(LogAction::UserDeleted, name));
}

bool setRight(const QString &byUser, const QString &name, const QString &right)
{
    return changeRecorded(byUser,
                          QStringLiteral("update \"USER\" set power = ? where userName = ?"),
                          {right, name}, userEvent(LogAction::RightChanged, name, right));
}

} // namespace UserStore
