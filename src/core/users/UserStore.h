#pragma once

#include <QList>
#include <QString>

#include <optional>

// The user accounts of table USER: name, right and password hash.
namespace UserStore
{

inline const QString AdministratorRight = QStringLiteral("管理员");
inline const QString OrdinaryRight = QStringLiteral("普通用户");
inline const QString DefaultAdministrator = QStringLiteral("admin");

struct User {
    QString name;
    QString right;
    QString password; // as stored: a hash, or plain text in an older ledger
};

// Every user in the store's order; nothing when the store cannot be opened.
std::optional<QList<User>> users();

// "admin" with the empty password and no right, and the settings row reset for a first login.
bool createDefaultAdministrator();

enum class LoginResult { CannotOpen, NoSuchUser, WrongPassword, LoggedIn };
struct Login {
    LoginResult result;
    QString right;
};
// Checks the typed password; a matching plain-text password is replaced by its hash. The login,
// or its refusal, is recorded in the operation log under the typed name.
Login logIn(const QString &name, const QString &typedPassword);
// Records the login of a run that starts without the login window, {"user":…,"direct":"1"}.
void recordDirectLogin(const QString &name);

// Each change is recorded in the operation log under `byUser`, the user who makes it; the
// password itself never is. Only an administrator the ledger holds may add, delete or change the
// right of a user; an ordinary user may change their own password only. A refusal says so.
bool addUser(const QString &byUser, const QString &name, const QString &right,
             const QString &password);
bool changePassword(const QString &byUser, const QString &name, const QString &newPassword);
bool deleteUser(const QString &byUser, const QString &name);
bool setRight(const QString &byUser, const QString &name, const QString &right);

} // namespace UserStore
