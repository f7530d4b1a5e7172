#pragma once

#include <QByteArray>
#include <QString>

class StoreConnection;

// On a server, the operation log is kept by the server itself: its key lies in a table only the
// owner of the ledger's tables may read (zhelvo_log_key), the rows are appended and hashed by a
// function that runs with the owner's rights (zhelvo_append_log), the log cannot be changed or
// deleted (a trigger refuses it), and the count and hash of its newest row are kept beside the
// key (zhelvo_log_head), so that a log cut short is seen. A row's hash is HMAC-SHA256 keyed with
// the server's key over the same text as a ledger file's chain (see LogChain). Machines that log
// in with another login than the owner's may call the function and read the log, nothing more.
namespace ServerLogSchema
{

inline const QString AppendFunction = QStringLiteral("zhelvo_append_log");
inline const QString VerifyFunction = QStringLiteral("zhelvo_verify_log");
// The functions a clerk's login is given, with their arguments, as GRANT names them.
inline const QString AppendSignature =
    QStringLiteral("zhelvo_append_log(text, text, text, text, bigint, text, text, text)");
inline const QString VerifySignature = QStringLiteral("zhelvo_verify_log()");

// A name (schema, role, database) as the server quotes it.
QString quotedName(const QString &name);
// Whether the server keeps the ledger's log. False when the store cannot be read.
bool isInstalled(StoreConnection &store);
// Whether the connection's login owns the log: an office that uses that login on its machines
// has a log only as strong as that login. False when the store cannot be read.
bool ownedByLogin(StoreConnection &store);
// Makes the key (given, or a new one), the head, the functions and the trigger, in the
// transaction of `store`; the rows already in the log are left as they are. Run by the owner of
// the tables.
bool install(StoreConnection &store);
// Hashes every row of the log anew with the server's key and sets the head: the log of a ledger
// whose chain was kept by the machines, once that chain has been checked with their key. In the
// transaction of `store`, by the owner.
bool rechain(StoreConnection &store);

} // namespace ServerLogSchema
