#pragma once

#include "CommandLine.h"

// The command-line actions on the data source: a shared server for the ledger, the data
// folder's own store again, the copy of the folder's ledger to a server, and the check of the
// operation log. They print what
// they did, or why not, and return the program's exit status.
namespace StoreCommands
{

int run(const CommandLine &commandLine, const QString &programFolder);

} // namespace StoreCommands
