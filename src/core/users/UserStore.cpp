/*
 * Reads and changes table USER and records each change, login and refused login in the operation
 * log. Every change goes through changeRecorded, which opens a connection, begins the log's
 * recorded transaction, checks the acting user's right inside it, runs the statement, appends the
 * log row and commits. Passwords are hashed before any connection opens. A login is checked on a
 * connection that is closed before the login is recorded.
 */
#include "UserStore.h"

#include "Passwords.h"
#include "core/audit/OperationLog.h"
#include "core/base/Notices.h"
#include "core/settings/StoredSettings.h"
#include "core/store/StoreConnection.h"

namespace
{

// Columns are read by position from select *: column 0 is userId, then userName, power and code.
UserStore::User userOf(const StoreCursor &row)
{
    return {row.text(1), row.text(2), row.text(3)};
}

bool storePassword(StoreConnection &store, const QString &name, const QString &password)
{
    // If hashing fails, the update is skipped and the old value stays.
    const std::optional<QString> hashed = Passwords::hash(password);
    return hashed &&
           store.execute(QStringLiteral("update \"USER\" set code = ? where userName = ?"),
                         {*hashed, name});
}

// Who may make a change to a user: an administrator only, or also the user themself.
enum class Permitted { Administrators, AdministratorsAndThemself };

// The right of the user who makes the change, as the ledger holds it when the change is made; a
// user the ledger does not hold has none.
bool mayChange(StoreConnection &store, const QString &byUser, Permitted permitted,
               const QString &name)
{
    StoreCursor row =
        store.query(QStringLiteral("select power from \"USER\" where userName = ?"), {byUser});
    // A failed query refuses without a warning; the connection has already reported the
    // statement's error.
    if (!row.isValid())
        return false;
    const bool held = row.next();
    // Any right other than the ordinary one counts as an administrator's, including the missing
    // right of the default administrator.
    if (held && row.text(0) != UserStore::OrdinaryRight)
        return true;
    // Example: an ordinary user "clerk" changing the password of "clerk" passes here; changing
    // that of "admin" falls through to the warning.
    if (held && permitted == Permitted::AdministratorsAndThemself && name == byUser)
        return true;
    Notices::show({permitted == Permitted::Administrators
                       ? QStringLiteral("只有管理员才能添加、删除用户或修改用户权限!")
                       : QStringLiteral("普通用户只能修改自己的密码!"),
                   QString(), Notice::Icon::Warning});
    return false;
}

// Runs a statement on table USER together with the log's row of the change, when the user who
// makes it may.
bool changeRecorded(const QString &byUser, Permitted permitted, const QString &name,
                    const QString &statement, const QVariantList &values, const LogEvent &event)
{
    StoreConnection store;
    // On any early return the connection is destroyed, which rolls back a transaction it still
    // holds.
    if (!OperationLog::beginRecorded(store) || !mayChange(store, byUser, permitted, name))
        return false;
    // A user another machine deleted meanwhile changes nothing, and nothing is recorded.
    const std::optional<int> changed = store.changeRows(statement, values);
    // The log row is appended only after a row changed, and commit comes last, so a failed append
    // keeps the change from being committed.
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
    // A plain-text password that matched is rehashed on this connection; if that fails, the login
    // still succeeds and the next login tries again.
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
    // userId is an autoincrement key, so this is the order in which the users were added.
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
    // The empty password is hashed like any other, so a first login with nothing typed verifies
    // against a real hash.
    const std::optional<QString> emptyPassword = Passwords::hash(QString());
    StoreConnection store;
    if (!store.isOpen() || !emptyPassword)
        return false;
    // power is not set, so admin has no right. The settings row is then reset with admin as its
    // user.
    return store.execute(QStringLiteral("insert into \"USER\" (userName, code) values (?, ?)"),
                         {DefaultAdministrator, *emptyPassword}) &&
           SettingsWriter::resetForDefaultAdministrator(DefaultAdministrator, QStringLiteral("0"),
                                                        QStringLiteral("收款收据"), QString());
}

Login logIn(const QString &name, const QString &typedPassword)
{
    // Recorded once the check's connection is closed, which would hold off the log's write.
    const Login login = checkLogin(name, typedPassword);
    // CannotOpen records nothing, because the log is kept in the same store. Every other result is
    // recorded, including a refusal for a name the ledger does not hold.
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
    // The hash is done before changeRecorded opens its connection and transaction.
    const std::optional<QString> hashed = Passwords::hash(password);
    return hashed &&
           changeRecorded(byUser, Permitted::Administrators, name,
                          QStringLiteral("insert into \"USER\" (userName, power, code)"
                                         " values (?, ?, ?)"),
                          {name, right, *hashed}, userEvent(LogAction::UserAdded, name, right));
}

bool changePassword(const QString &byUser, const QString &name, const QString &newPassword)
{
    const std::optional<QString> hashed = Passwords::hash(newPassword);
    return hashed &&
           changeRecorded(byUser, Permitted::AdministratorsAndThemself, name,
                          QStringLiteral("update \"USER\" set code = ? where userName = ?"),
                          {*hashed, name}, userEvent(LogAction::PasswordChanged, name));
}

// An administrator may delete any name, including their own. A name that is not there changes no
// row, so the call returns false and nothing is logged.
bool deleteUser(const QString &byUser, const QString &name)
{
    return changeRecorded(byUser, Permitted::Administrators, name,
                          QStringLiteral("delete from \"USER\" where userName = ?"), {name},
                          userEvent(LogAction::UserDeleted, name));
}

bool setRight(const QString &byUser, const QString &name, const QString &right)
{
    return changeRecorded(byUser, Permitted::Administrators, name,
                          QStringLiteral("update \"USER\" set power = ? where userName = ?"),
                          {right, name}, userEvent(LogAction::RightChanged, name, right));
}

} // namespace UserStore
