/*
 * Ends the run through a replaceable hook: with a hook set, endRun hands it the status; with none,
 * Qt's event loop is asked to exit.
 */
#include "ProgramExit.h"

#include <QCoreApplication>

#include <utility>

namespace
{

ProgramExit::Hook &hook()
{
    static ProgramExit::Hook current;
    return current;
}

} // namespace

namespace ProgramExit
{

Hook setHook(Hook replacement)
{
    // Gives back the hook it replaces, so a caller can put it back.
    return std::exchange(hook(), std::move(replacement));
}

void endRun(int status)
{
    if (hook())
        hook()(status);
    else
        QCoreApplication::exit(status);
}

} // namespace ProgramExit
