/*
 * Makes or refreshes the clerk login on the PostgreSQL server, using the owner's connection.
 * ensure asks pg_roles whether the role exists and opens a transaction. When the role is missing
 * it creates it with a random password, sent only as a verifier that libpq computes. Every grant
 * then runs in order. A failed step returns nothing before the commit, so no change is committed.
 */
#include "ClerkLogin.h"

#include "ServerLogSchema.h"
#include "StoreConnection.h"
#include "StoreSchema.h"

#include <QStringList>

#include <libpq-fe.h>
#include <sodium.h>

namespace
{

// Letters and digits only, so that it needs no quoting wherever it is typed.
QString newPassword()
{
    // randombytes_uniform picks among the characters without the closing NUL, hence sizeof minus
    // one; twenty picks make the password.
    static const char letters[] = "abcdefghijkmnpqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 20; ++i)
        password += QLatin1Char(letters[randombytes_uniform(sizeof letters - 1)]);
    return password;
}

// The password as the server keeps it (its SCRAM verifier), so that the password itself never
// travels in a statement the server might write to its log. Empty when it cannot be made.
QString passwordVerifier(StoreConnection &store, const QString &user, const QString &password)
{
    const QVariant handle = store.nativeHandle();
    // Only a valid, non-null native handle can be read as a libpq connection.
    if (!handle.isValid() || handle.isNull())
        return QString();
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    // A null algorithm lets libpq choose it from the server's password_encryption setting.
    char *made = PQencryptPasswordConn(connection, password.toUtf8().constData(),
                                       user.toUtf8().constData(), nullptr);
    if (!made)
        return QString();
    const QString verifier = QString::fromUtf8(made);
    PQfreemem(made);
    return verifier;
}

QStringList grants(const QString &clerk, const QString &database, const QString &schema)
{
    QStringList tables;
    // Names every ledger table, so one grant statement covers them all.
    for (const StoreSchema::Table &table : StoreSchema::tables())
        tables << StoreSchema::identifier(table.name);
    return {
        QStringLiteral("grant connect on database %1 to %2")
            .arg(ServerLogSchema::quotedName(database), clerk),
        QStringLiteral("grant usage on schema %1 to %2")
            .arg(ServerLogSchema::quotedName(schema), clerk),
        // Nobody else makes objects beside the ledger's (servers before 15 let everyone).
        QStringLiteral("revoke create on schema %1 from public")
            .arg(ServerLogSchema::quotedName(schema)),
        QStringLiteral("grant select, insert, update, delete on %1 to %2")
            .arg(tables.join(QStringLiteral(", ")), clerk),
        QStringLiteral("grant select on OperationLog to %1").arg(clerk),
        QStringLiteral("grant usage on all sequences in schema %1 to %2")
            .arg(ServerLogSchema::quotedName(schema), clerk),
        QStringLiteral("grant execute on function %1, %2 to %3")
            .arg(ServerLogSchema::AppendSignature, ServerLogSchema::VerifySignature, clerk),
    };
}

} // namespace

namespace ClerkLogin
{

std::optional<Login> ensure(const DataSource::Entry &owner)
{
    if (sodium_init() < 0)
        return std::nullopt;
    StoreConnection store(owner);
    StoreCursor names =
        store.query(QStringLiteral("select current_database(), current_schema(),"
                                   " exists (select 1 from pg_roles where rolname = ?)"),
                    {owner.database + QStringLiteral("_clerk")});
    // The existence answer is read only after the transaction opened; any failure here returns
    // nothing.
    if (!store.transaction() || !names.next())
        return std::nullopt;
    // made is true only when pg_roles had no such role; an existing role keeps its password, so
    // its entry's password stays empty.
    Login login{owner, !names.value(2).toBool()};
    login.entry.user = owner.database + QStringLiteral("_clerk");
    login.entry.password.clear();
    const QString clerk = ServerLogSchema::quotedName(login.entry.user);
    if (login.made) {
        login.entry.password = newPassword();
        const QString verifier = passwordVerifier(store, login.entry.user, login.entry.password);
        if (verifier.isEmpty() ||
            !store.execute(
                QStringLiteral("create role %1 login password '%2'").arg(clerk, verifier)))
            return std::nullopt;
    }
    // The grants run on every call, for a new login and an existing one alike.
    for (const QString &grant : grants(clerk, names.text(0), names.text(1))) {
        if (!store.execute(grant))
            return std::nullopt;
    }
    // Any return before this point leaves the transaction uncommitted.
    if (!store.commit())
        return std::nullopt;
    return login;
}

} // namespace ClerkLogin
