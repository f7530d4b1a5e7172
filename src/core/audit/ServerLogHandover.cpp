/*
 * Moves a shared ledger's log from the machines' hash chain to the server's keeping. handOver
 * takes the numbering lock with beginRecorded and asks stateOf who keeps the log. Only for a
 * machine-kept log does it check table ownership, find the machines' key, verify the chain, then
 * install the server's keeping and rechain every row before one commit. An empty Outcome means
 * Failed.
 */
#include "ServerLogHandover.h"

#include "LogKey.h"
#include "OperationLog.h"

#include "core/store/ServerLogSchema.h"
#include "core/store/StoreConnection.h"

namespace
{

enum class LogState { Unread, KeptByServer, Empty, KeptByMachines };

// Who keeps the log: the server has no rows of the machines' chain once it counts them in its
// head.
LogState stateOf(StoreConnection &store)
{
    if (!ServerLogSchema::isInstalled(store)) {
        const std::optional<QStringList> rows =
            store.firstColumn(QStringLiteral("select count(*) from OperationLog"));
        if (!rows)
            return LogState::Unread;
        // Without the server's schema, any row at all means the machines keep the chain.
        return rows->value(0) == QLatin1String("0") ? LogState::Empty : LogState::KeptByMachines;
    }
    StoreCursor counts =
        store.tryQuery(QStringLiteral("select (select count(*) from OperationLog),"
                                      " (select rows from zhelvo_log_head where id = 1)"));
    // With no result row, the log is treated as already server-kept.
    if (!counts.next())
        return LogState::KeptByServer; // a clerk's login: the owner has seen to it
    // Rows exist but the server's head counts none of them, so they are still the machines' chain.
    return counts.integer(0) > 0 && counts.integer(1) == 0 ? LogState::KeptByMachines
                                                           : LogState::KeptByServer;
}

} // namespace

namespace ServerLogHandover
{

Outcome handOver(const DataSource::Entry &server, const std::optional<QByteArray> &key)
{
    StoreConnection store(server);
    if (!OperationLog::beginRecorded(store))
        return {};
    switch (stateOf(store)) {
    case LogState::Unread:
        return {};
    case LogState::KeptByServer:
    case LogState::Empty:
        return {Result::NotNeeded, std::nullopt};
    case LogState::KeptByMachines:
        break;
    }
    if (!ServerLogSchema::ownedByLogin(store))
        return {Result::NotOwner, std::nullopt};
    // A key passed in wins over the one stored for this server.
    const std::optional<QByteArray> machinesKey = key ? key : LogKey::existing(server);
    if (!machinesKey)
        return {Result::NoKey, std::nullopt};
    const std::optional<LogChain::Verdict> verdict = LogChain::verifyWithKeyOn(store, *machinesKey);
    if (!verdict)
        return {};
    if (!verdict->intact())
        return {Result::Broken, verdict};
    // All three steps run in the locked transaction; any failure returns Failed without
    // committing.
    if (!ServerLogSchema::install(store) || !ServerLogSchema::rechain(store) || !store.commit())
        return {};
    return {Result::HandedOver, verdict};
}

} // namespace ServerLogHandover
