#include "Notices.h"

#include "Replaceable.h"

namespace
{

using CurrentHandler = Replaceable<struct NoticesTag, void(const Notice &)>;

} // namespace

namespace Notices
{

Handler setHandler(Handler handler)
{
    return CurrentHandler::replace(std::move(handler));
}

void show(const Notice &notice)
{
    if (CurrentHandler::current())
        CurrentHandler::current()(notice);
}

} // namespace Notices
