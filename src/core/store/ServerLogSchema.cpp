/*
 * Installs on a PostgreSQL server the tables, functions and triggers through which the server
 * itself appends, hashes and checks the operation log. installStatements turns the SQL texts below
 * into statements for the connection's current schema. install runs them one by one in the store's
 * transaction, then stores a fresh key with its pads. isInstalled and ownedByLogin ask the
 * catalog, and rechain rehashes the whole log through the server's own function.
 */
#include "ServerLogSchema.h"

#include "StoreConnection.h"

#include <QStringList>

#include <sodium.h>

namespace
{

// Every function names the ledger's own objects by their schema ("$schema." in the texts below)
// and finds everything else in pg_catalog alone: a function of the same name that a login made
// elsewhere is never called with the owner's rights.

// HMAC-SHA256 built on the server's own sha256(): no extension needs to be installed.
const QString PadsFunction = QStringLiteral(R"(
create or replace function $schema.zhelvo_log_pads(k bytea, out inner_pad bytea,
                                                   out outer_pad bytea)
language plpgsql immutable strict set search_path = pg_catalog, pg_temp as $$
declare
    padded bytea := k || decode(repeat('00', 64 - length(k)), 'hex');
begin
    inner_pad := padded;
    outer_pad := padded;
    for i in 0..63 loop
        inner_pad := set_byte(inner_pad, i, get_byte(padded, i) # 54);
        outer_pad := set_byte(outer_pad, i, get_byte(padded, i) # 92);
    end loop;
end
$$)");

// The previous hash, then each field as "<UTF-8 length>:<UTF-8 bytes>,".
const QString LinkFunction = QStringLiteral(R"(
create or replace function $schema.zhelvo_log_link(inner_pad bytea, outer_pad bytea,
                                                   previous text, fields text[])
returns text language plpgsql immutable set search_path = pg_catalog, pg_temp as $$
declare
    message bytea := convert_to(coalesce(previous, ''), 'UTF8');
    field text;
    bytes bytea;
begin
    foreach field in array fields loop
        bytes := convert_to(coalesce(field, ''), 'UTF8');
        message := message || convert_to(length(bytes)::text || ':', 'UTF8') || bytes
                   || '\x2c'::bytea;
    end loop;
    return encode(sha256(outer_pad || sha256(inner_pad || message)), 'hex');
end
$$)");

// A stored row's fields in the order zhelvo_append_log hashes its arguments, with a missing
// receipt id as empty text. This lets zhelvo_verify_log and zhelvo_rechain_log rebuild the same
// message from the row; a change to one order must be made in the other. The verify function
// leaves broken_id null when every row fits, and the caller compares rows_checked with head_rows
// to see a log cut short.
const QString RowFieldsFunction = QStringLiteral(R"(
create or replace function $schema.zhelvo_log_fields(r $schema.operationlog) returns text[]
language sql immutable set search_path = pg_catalog, pg_temp as $$
    select array[r.id::text, r.loggedat, r.username, r.machine, r.action,
                 coalesce(r.receiptid::text, ''), r.receiptno, r.fieldsbefore, r.fieldsafter]
$$)");

// Appends one row in the caller's transaction; the head row's lock makes appends take turns. A
// log whose rows the server has not counted yet (copied in, not handed over) takes none.
const QString AppendFunctionBody = QStringLiteral(R"(
create or replace function $schema.zhelvo_append_log(logged_at text, user_name text,
                                                     machine_name text, action_code text,
                                                     receipt_id bigint, receipt_no text,
                                                     fields_before text, fields_after text)
returns bigint language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    head record;
    pads record;
    last_row record;
    row_id bigint;
    link text;
begin
    select rows into head from $schema.zhelvo_log_head where id = 1 for update;
    select id, hash into last_row from $schema.operationlog order by id desc limit 1;
    if last_row.id is not null and head.rows = 0 then
        raise exception 'the log has rows the server has not checked' using errcode = '55000';
    end if;
    row_id := coalesce(last_row.id, 0) + 1;
    select inner_pad, outer_pad into pads from $schema.zhelvo_log_key where id = 1;
    link := $schema.zhelvo_log_link(pads.inner_pad, pads.outer_pad, coalesce(last_row.hash, ''),
                                    array[row_id::text, logged_at, user_name, machine_name,
                                          action_code, coalesce(receipt_id::text, ''),
                                          receipt_no, fields_before, fields_after]);
    perform set_config('zhelvo.appending', 'on', true);
    insert into $schema.operationlog (id, loggedat, username, machine, action, receiptid,
                                      receiptno, fieldsbefore, fieldsafter, hash)
    values (row_id, logged_at, user_name, machine_name, action_code, receipt_id, receipt_no,
            fields_before, fields_after, link);
    perform set_config('zhelvo.appending', '', true);
    update $schema.zhelvo_log_head set rows = rows + 1, last_hash = link, at = logged_at
    where id = 1;
    return row_id;
end
$$)");

// Checks every row; the first that does not fit, and what the head says the log held.
const QString VerifyFunctionBody = QStringLiteral(R"(
create or replace function $schema.zhelvo_verify_log(out rows_checked bigint,
                                                     out broken_id bigint, out head_rows bigint,
                                                     out head_at text)
language plpgsql stable security definer set search_path = pg_catalog, pg_temp as $$
declare
    pads record;
    r $schema.operationlog;
    previous text := '';
begin
    rows_checked := 0;
    select inner_pad, outer_pad into pads from $schema.zhelvo_log_key where id = 1;
    for r in select * from $schema.operationlog order by id loop
        rows_checked := rows_checked + 1;
        if $schema.zhelvo_log_link(pads.inner_pad, pads.outer_pad, previous,
                                   $schema.zhelvo_log_fields(r)) is distinct from r.hash then
            broken_id := r.id;
            exit;
        end if;
        previous := r.hash;
    end loop;
    select h.rows, h.at into head_rows, head_at from $schema.zhelvo_log_head h where h.id = 1;
end
$$)");

// The owner's own: the rows of a log whose chain the machines kept, hashed anew.
const QString RechainFunctionBody = QStringLiteral(R"(
create or replace function $schema.zhelvo_rechain_log() returns bigint
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    pads record;
    r $schema.operationlog;
    previous text := '';
    link text;
    counted bigint := 0;
begin
    alter table $schema.operationlog disable trigger operationlog_append_only;
    select inner_pad, outer_pad into pads from $schema.zhelvo_log_key where id = 1;
    for r in select * from $schema.operationlog order by id loop
        link := $schema.zhelvo_log_link(pads.inner_pad, pads.outer_pad, previous,
                                        $schema.zhelvo_log_fields(r));
        update $schema.operationlog set hash = link where id = r.id;
        previous := link;
        counted := counted + 1;
    end loop;
    alter table $schema.operationlog enable trigger operationlog_append_only;
    update $schema.zhelvo_log_head set rows = counted, last_hash = previous,
        at = coalesce((select loggedat from $schema.operationlog order by id desc limit 1), '')
    where id = 1;
    return counted;
end
$$)");

// Shared by the row trigger on update or delete and the statement trigger on truncate; it always
// raises 42501, which the clerk reads as a missing right. zhelvo_rechain_log turns the row trigger
// off while it rewrites hashes. zhelvo_append_log sets zhelvo.appending to on, local to the
// transaction, only around its own insert, so the insert guard lets exactly that insert through.
const QString AppendOnlyFunction = QStringLiteral(R"(
create or replace function $schema.zhelvo_log_append_only() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
    raise exception 'the operation log is append-only' using errcode = '42501';
end
$$)");

// A row not written by zhelvo_append_log is refused: a machine that began its save before the
// server took the log over cannot add a row of the machines' chain after the server's.
const QString InsertGuardFunction = QStringLiteral(R"(
create or replace function $schema.zhelvo_log_insert_guard() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
begin
    if current_setting('zhelvo.appending', true) is distinct from 'on' then
        raise exception 'rows of the operation log are appended by the server'
            using errcode = '42501';
    end if;
    return new;
end
$$)");

// The order matters: zhelvo_log_fields takes the operationlog row type, so that table must already
// be in the schema; the triggers name functions made above them, and the last revoke names
// functions that must already exist. Create or replace, together with dropping each trigger before
// making it again, lets the list run again on a server that already has it.
QStringList installStatements(const QString &schema)
{
    // The head starts at zero rows and an existing head is left alone. A log copied in with 120
    // rows therefore keeps a head of 0, and every append raises 55000 until rechain sets the head
    // to 120; the next append then gets id 121.
    QStringList statements = {
        // The key's HMAC pads are kept beside it, worked out once.
        QStringLiteral("create table if not exists $schema.zhelvo_log_key"
                       " (id integer primary key check (id = 1), key bytea not null,"
                       " inner_pad bytea not null, outer_pad bytea not null)"),
        QStringLiteral("create table if not exists $schema.zhelvo_log_head"
                       " (id integer primary key check (id = 1), rows bigint not null,"
                       " last_hash text not null, at text not null)"),
        QStringLiteral("insert into $schema.zhelvo_log_head (id, rows, last_hash, at)"
                       " values (1, 0, '', '') on conflict do nothing"),
        QStringLiteral("revoke all on $schema.zhelvo_log_key, $schema.zhelvo_log_head"
                       " from public"),
        PadsFunction,
        LinkFunction,
        RowFieldsFunction,
        AppendFunctionBody,
        VerifyFunctionBody,
        RechainFunctionBody,
        AppendOnlyFunction,
        InsertGuardFunction,
        QStringLiteral("drop trigger if exists operationlog_append_only on $schema.operationlog"),
        QStringLiteral("create trigger operationlog_append_only before update or delete"
                       " on $schema.operationlog for each row"
                       " execute function $schema.zhelvo_log_append_only()"),
        QStringLiteral("drop trigger if exists operationlog_never_emptied"
                       " on $schema.operationlog"),
        QStringLiteral("create trigger operationlog_never_emptied before truncate"
                       " on $schema.operationlog for each statement"
                       " execute function $schema.zhelvo_log_append_only()"),
        QStringLiteral("drop trigger if exists operationlog_appended_by_server"
                       " on $schema.operationlog"),
        QStringLiteral("create trigger operationlog_appended_by_server before insert"
                       " on $schema.operationlog for each row"
                       " execute function $schema.zhelvo_log_insert_guard()"),
        QStringLiteral("revoke all on function $schema.%1, $schema.%2, $schema.zhelvo_rechain_log()"
                       " from public")
            .arg(ServerLogSchema::AppendSignature, ServerLogSchema::VerifySignature),
    };
    // Only the exact text "$schema." is replaced, so the $$ quotes of the function bodies are
    // untouched. With a schema named ledger, "$schema.zhelvo_log_key" becomes
    // "ledger".zhelvo_log_key.
    for (QString &statement : statements)
        statement.replace(QStringLiteral("$schema."), schema + QLatin1Char('.'));
    return statements;
}

// Needs libsodium to be initialised first; install calls sodium_init before it asks for a key.
QByteArray newKey()
{
    QByteArray key(32, Qt::Uninitialized);
    // The 32 bytes are padded with 32 zero bytes by zhelvo_log_pads to the 64 bytes of a SHA-256
    // block.
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

} // namespace

namespace ServerLogSchema
{

bool isInstalled(StoreConnection &store)
{
    // to_regprocedure gives null, not an error, for a function that does not exist. A server
    // without the log therefore answers false instead of failing the statement, and the name is
    // looked up through the connection's search path.
    const std::optional<QStringList> found = store.firstColumn(
        QStringLiteral("select to_regprocedure('%1') is not null").arg(AppendSignature));
    // An empty answer gives an empty first value, which reads as false like a failed statement.
    return found && found->value(0) == QLatin1String("true");
}

QString quotedName(const QString &name)
{
    // Every quote inside the name is doubled before the name is wrapped: my"schema becomes
    // "my""schema".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool ownedByLogin(StoreConnection &store)
{
    // pg_has_role with USAGE is true when the login is the owner or a member of the owner's role
    // whose rights it inherits. A missing operationlog makes the cast fail, so the answer is
    // false.
    const std::optional<QStringList> owner =
        store.firstColumn(QStringLiteral("select pg_has_role(relowner, 'USAGE') from pg_class"
                                         " where oid = 'operationlog'::regclass"));
    return owner && owner->value(0) == QLatin1String("true");
}

bool install(StoreConnection &store)
{
    // The ledger's objects are made in the first schema of the search path, the one its
    // unqualified names reach.
    const std::optional<QStringList> schema =
        store.firstColumn(QStringLiteral("select current_schema()"));
    // sodium_init returns a negative value only when libsodium cannot start; an earlier successful
    // call gives 1, which passes.
    if (!schema || sodium_init() < 0)
        return false;
    // Stops at the first statement the server refuses; the statements before it stay in the same
    // open transaction.
    for (const QString &statement : installStatements(quotedName(schema->value(0)))) {
        if (!store.execute(statement))
            return false;
    }
    // The key is bound as bytea and its pads are worked out by the server in the same statement.
    // On conflict do nothing keeps a key that is already stored, so running install again never
    // changes the key that hashed the existing rows.
    return store.execute(
        QStringLiteral("insert into %1.zhelvo_log_key (id, key, inner_pad, outer_pad)"
                       " select 1, given.key, pads.inner_pad, pads.outer_pad"
                       " from (select ?::bytea as key) given, %1.zhelvo_log_pads(given.key) pads"
                       " on conflict do nothing")
            .arg(quotedName(schema->value(0))),
        {newKey()});
}

bool rechain(StoreConnection &store)
{
    // Called through firstColumn so that the count the function returns is read. Success is only
    // whether the statement ran, as disabling the trigger needs the table's owner.
    return store.firstColumn(QStringLiteral("select zhelvo_rechain_log()")).has_value();
}

} // namespace ServerLogSchema
