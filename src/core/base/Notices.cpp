#include "Notices.h"

#include "Replaceable.h"

#include <QCoreApplication>
#include <QThread>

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
    // Work run on a thread of its own (WorkThread) tells its notices through the application's
    // thread, which waits for that work with its events going.
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        QMetaObject::invokeMethod(
            application, [&notice] { show(notice); }, Qt::BlockingQueuedConnection);
        return;
    }
    if (CurrentHandler::current())
        CurrentHandler::current()(notice);
}

} // namespace Notices
