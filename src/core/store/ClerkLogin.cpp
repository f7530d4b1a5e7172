#include "ClerkLogin.h"

#include "ServerLogSchema.h"
#include "StoreConnection.h"
#include "StoreSchema.h"

#include <QStringList>

#include <sodium.h>

namespace
{

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Letters and digits only, so that it needs no quoting wherever it is typed.
QString newPassword()
{
    static const char letters[] = "abcdefghijkmnpqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 20; ++i)
        password += QLatin1Char(letters[randombytes_uniform(sizeof letters - 1)]);
    return password;
}

QStringList grants(const QString &clerk, const QString &database, const QString &schema)
{
    QStringList tables;
    for (const StoreSchema::Table &table : StoreSchema::tables())
        tables << StoreSchema::identifier(table.name);
    return {
        QStringLiteral("grant connect on database %1 to %2").arg(quoted(database), clerk),
        QStringLiteral("grant usage on schema %1 to %2").arg(quoted(schema), clerk),
        QStringLiteral("grant select, insert, update, delete on %1 to %2")
            .arg(tables.join(QStringLiteral(", ")), clerk),
        QStringLiteral("grant select on OperationLog to %1").arg(clerk),
        QStringLiteral("grant usage on all sequences in schema %1 to %2")
            .arg(quoted(schema), clerk),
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
    if (!store.transaction() || !names.next())
        return std::nullopt;
    Login login{owner, !names.value(2).toBool()};
    login.entry.user = owner.database + QStringLiteral("_clerk");
    login.entry.password.clear();
    const QString clerk = quoted(login.entry.user);
    if (login.made) {
        login.entry.password = newPassword();
        if (!store.execute(QStringLiteral("create role %1 login password '%2'")
                               .arg(clerk, login.entry.password)))
            return std::nullopt;
    }
    for (const QString &grant : grants(clerk, names.text(0), names.text(1))) {
        if (!store.execute(grant))
            return std::nullopt;
    }
    if (!store.commit())
        return std::nullopt;
    return login;
}

} // namespace ClerkLogin
