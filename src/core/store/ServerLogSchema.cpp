#include "ServerLogSchema.h"

#include "StoreConnection.h"

#include <QStringList>

#include <sodium.h>

namespace
{

// HMAC-SHA256 built on the server's own sha256(): no extension needs to be installed.
const QString PadsFunction = QStringLiteral(R"(
create or replace function zhelvo_log_pads(k bytea, out inner_pad bytea, out outer_pad bytea)
language plpgsql immutable strict as $$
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
create or replace function zhelvo_log_link(inner_pad bytea, outer_pad bytea, previous text,
                                           fields text[])
returns text language plpgsql immutable as $$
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

const QString RowFieldsFunction = QStringLiteral(R"(
create or replace function zhelvo_log_fields(r operationlog) returns text[]
language sql immutable as $$
    select array[r.id::text, r.loggedat, r.username, r.machine, r.action,
                 coalesce(r.receiptid::text, ''), r.receiptno, r.fieldsbefore, r.fieldsafter]
$$)");

// Appends one row in the caller's transaction; the head row's lock makes appends take turns.
const QString AppendFunctionBody = QStringLiteral(R"(
create or replace function zhelvo_append_log(logged_at text, user_name text, machine_name text,
                                             action_code text, receipt_id bigint,
                                             receipt_no text, fields_before text,
                                             fields_after text)
returns bigint language plpgsql security definer set search_path = %1, pg_temp as $$
declare
    pads record;
    last_row record;
    row_id bigint;
    link text;
begin
    perform 1 from zhelvo_log_head where id = 1 for update;
    select id, hash into last_row from operationlog order by id desc limit 1;
    row_id := coalesce(last_row.id, 0) + 1;
    select inner_pad, outer_pad into pads from zhelvo_log_key where id = 1;
    link := zhelvo_log_link(pads.inner_pad, pads.outer_pad, coalesce(last_row.hash, ''),
                            array[row_id::text, logged_at, user_name, machine_name, action_code,
                                  coalesce(receipt_id::text, ''), receipt_no, fields_before,
                                  fields_after]);
    insert into operationlog (id, loggedat, username, machine, action, receiptid, receiptno,
                              fieldsbefore, fieldsafter, hash)
    values (row_id, logged_at, user_name, machine_name, action_code, receipt_id, receipt_no,
            fields_before, fields_after, link);
    update zhelvo_log_head set rows = rows + 1, last_hash = link, at = logged_at where id = 1;
    return row_id;
end
$$)");

// Checks every row; the first that does not fit, and what the head says the log held.
const QString VerifyFunctionBody = QStringLiteral(R"(
create or replace function zhelvo_verify_log(out rows_checked bigint, out broken_id bigint,
                                             out head_rows bigint, out head_at text)
language plpgsql stable security definer set search_path = %1, pg_temp as $$
declare
    pads record;
    r operationlog;
    previous text := '';
begin
    rows_checked := 0;
    select inner_pad, outer_pad into pads from zhelvo_log_key where id = 1;
    for r in select * from operationlog order by id loop
        rows_checked := rows_checked + 1;
        if zhelvo_log_link(pads.inner_pad, pads.outer_pad, previous, zhelvo_log_fields(r))
           is distinct from r.hash then
            broken_id := r.id;
            exit;
        end if;
        previous := r.hash;
    end loop;
    select h.rows, h.at into head_rows, head_at from zhelvo_log_head h where h.id = 1;
end
$$)");

// The owner's own: the rows of a log whose chain the machines kept, hashed anew.
const QString RechainFunctionBody = QStringLiteral(R"(
create or replace function zhelvo_rechain_log() returns bigint
language plpgsql security definer set search_path = %1, pg_temp as $$
declare
    pads record;
    r operationlog;
    previous text := '';
    link text;
    counted bigint := 0;
begin
    alter table operationlog disable trigger operationlog_append_only;
    select inner_pad, outer_pad into pads from zhelvo_log_key where id = 1;
    for r in select * from operationlog order by id loop
        link := zhelvo_log_link(pads.inner_pad, pads.outer_pad, previous, zhelvo_log_fields(r));
        update operationlog set hash = link where id = r.id;
        previous := link;
        counted := counted + 1;
    end loop;
    alter table operationlog enable trigger operationlog_append_only;
    update zhelvo_log_head set rows = counted, last_hash = previous,
        at = coalesce((select loggedat from operationlog order by id desc limit 1), '')
    where id = 1;
    return counted;
end
$$)");

const QString AppendOnlyFunction = QStringLiteral(R"(
create or replace function zhelvo_log_append_only() returns trigger
language plpgsql as $$
begin
    raise exception 'the operation log is append-only' using errcode = '42501';
end
$$)");

// An identifier as the server quotes it.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QStringList installStatements(const QString &schema)
{
    return {
        // The key's HMAC pads are kept beside it, worked out once.
        QStringLiteral("create table if not exists zhelvo_log_key"
                       " (id integer primary key check (id = 1), key bytea not null,"
                       " inner_pad bytea not null, outer_pad bytea not null)"),
        QStringLiteral("create table if not exists zhelvo_log_head"
                       " (id integer primary key check (id = 1), rows bigint not null,"
                       " last_hash text not null, at text not null)"),
        QStringLiteral("insert into zhelvo_log_head (id, rows, last_hash, at)"
                       " values (1, 0, '', '') on conflict do nothing"),
        QStringLiteral("revoke all on zhelvo_log_key, zhelvo_log_head from public"),
        PadsFunction,
        LinkFunction,
        RowFieldsFunction,
        AppendFunctionBody.arg(schema),
        VerifyFunctionBody.arg(schema),
        RechainFunctionBody.arg(schema),
        AppendOnlyFunction,
        QStringLiteral("drop trigger if exists operationlog_append_only on operationlog"),
        QStringLiteral("create trigger operationlog_append_only before update or delete"
                       " on operationlog for each row execute function zhelvo_log_append_only()"),
        QStringLiteral("drop trigger if exists operationlog_never_emptied on operationlog"),
        QStringLiteral("create trigger operationlog_never_emptied before truncate on operationlog"
                       " for each statement execute function zhelvo_log_append_only()"),
        QStringLiteral("revoke all on function %1, %2, zhelvo_rechain_log() from public")
            .arg(ServerLogSchema::AppendSignature, ServerLogSchema::VerifySignature),
    };
}

QByteArray newKey()
{
    QByteArray key(32, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

} // namespace

namespace ServerLogSchema
{

bool isInstalled(StoreConnection &store)
{
    const std::optional<QStringList> found = store.firstColumn(
        QStringLiteral("select to_regprocedure('%1') is not null").arg(AppendSignature));
    return found && found->value(0) == QLatin1String("true");
}

bool ownedByLogin(StoreConnection &store)
{
    const std::optional<QStringList> owner =
        store.firstColumn(QStringLiteral("select pg_has_role(relowner, 'USAGE') from pg_class"
                                         " where oid = 'operationlog'::regclass"));
    return owner && owner->value(0) == QLatin1String("true");
}

bool install(StoreConnection &store)
{
    const std::optional<QStringList> schema =
        store.firstColumn(QStringLiteral("select current_schema()"));
    if (!schema || sodium_init() < 0)
        return false;
    for (const QString &statement : installStatements(quoted(schema->value(0)))) {
        if (!store.execute(statement))
            return false;
    }
    return store.execute(
        QStringLiteral("insert into zhelvo_log_key (id, key, inner_pad, outer_pad)"
                       " select 1, given.key, pads.inner_pad, pads.outer_pad"
                       " from (select ?::bytea as key) given, zhelvo_log_pads(given.key) pads"
                       " on conflict do nothing"),
        {newKey()});
}

bool rechain(StoreConnection &store)
{
    return store.firstColumn(QStringLiteral("select zhelvo_rechain_log()")).has_value();
}

} // namespace ServerLogSchema
