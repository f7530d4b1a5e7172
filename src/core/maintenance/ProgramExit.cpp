/*
 * endRun calls the hook set through setHook when one is set, and otherwise asks Qt's application
 * loop to exit with the status.
 */
#include "ProgramExit.h"

#include "core/base/Replaceable.h"

#include <QCoreApplication>

namespace
{

using EndOfRun = Replaceable<struct EndOfRunTag, void(int)>;

} // namespace

namespace ProgramExit
{

Hook setHook(Hook replacement)
{
    return EndOfRun::replace(std::move(replacement));
}

void endRun(int status)
{
    if (EndOfRun::current())
        EndOfRun::current()(status);
    else
        QCoreApplication::exit(status);
}

} // namespace ProgramExit
