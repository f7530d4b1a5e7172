/*
 * Holds one process-wide notice handler: setHandler swaps it in and returns the previous one, and
 * show drops notices while no handler is set.
 */
#include "Notices.h"

#include <utility>

namespace
{

Notices::Handler &currentHandler()
{
    static Notices::Handler handler;
    return handler;
}

} // namespace

namespace Notices
{

Handler setHandler(Handler handler)
{
    return std::exchange(currentHandler(), std::move(handler));
}

void show(const Notice &notice)
{
    if (currentHandler())
        currentHandler()(notice);
}

} // namespace Notices
