#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>
#include <optional>

// Runs a piece of store work on a thread of its own while the calling thread keeps handling
// its events: the windows go on painting while a shared server or a busy ledger file keeps the
// work waiting, and the clerk's keys and clicks wait until the work is done, so that nothing
// starts a second time meanwhile. The work opens and closes its own connections; what it has to
// tell (Notices) is shown by the calling thread. Without an application it simply runs.
namespace WorkThread
{

template <typename Work> auto runAndWait(Work work) -> decltype(work())
{
    using Result = decltype(work());
    if (!QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return work();
    std::optional<Result> result;
    QEventLoop waiting;
    const std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    thread->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    // A loop begun while the application is quitting returns at once: the notices the work may
    // still be waiting to tell are delivered meanwhile.
    while (!thread->wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return std::move(*result);
}

} // namespace WorkThread
