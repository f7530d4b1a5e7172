#pragma once

#include "LogChain.h"

#include "core/store/DataSource.h"

#include <QByteArray>

#include <optional>

// Hands the log of a shared ledger whose chain the machines kept (a ledger of an earlier
// version, or one copied from a ledger file) to the server: the chain is checked with the
// machines' key, then the server's keeping is installed and every row hashed anew with the
// server's key, in one transaction that holds the numbering lock. From then on no machine needs
// a key. Only the owner of the ledger's tables can do it.
namespace ServerLogHandover
{

enum class Result {
    NotNeeded,  // the server keeps the log already, or it has no rows yet
    HandedOver, // the server keeps it now
    NoKey,      // the machines' key is not here
    NotOwner,   // the login does not own the tables
    Broken,     // the machines' chain does not fit: `verdict` says where
    Failed,     // the store refused; it said why
};

struct Outcome {
    Result result = Result::Failed;
    std::optional<LogChain::Verdict> verdict;
};

// With `key` given, the chain is checked with it; otherwise with the key file kept for the
// server on this machine.
Outcome handOver(const DataSource::Entry &server, const std::optional<QByteArray> &key = {});

} // namespace ServerLogHandover
