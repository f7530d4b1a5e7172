/*
 * A watcher thread started with the object sleeps until a Watch arms a deadline, then waits for
 * that moment. If the deadline passes while still armed, it marks the connection expired and shuts
 * its socket down both ways. Watch objects arm and disarm under the same mutex, and the destructor
 * stops and joins the thread.
 */
#include "ServerDeadline.h"

#include <sys/socket.h>

// m_thread is the last member, so the mutex, condition variable and flags exist before watch()
// first runs.
ServerDeadline::ServerDeadline(int socket) : m_socket(socket), m_thread([this] { watch(); }) {}

ServerDeadline::~ServerDeadline()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

bool ServerDeadline::expired() const
{
    const std::lock_guard lock(m_mutex);
    return m_expired;
}

void ServerDeadline::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_armed) {
            m_changed.wait(lock);
            continue;
        }
        // A wake before the end, or a disarm, loops back. The second look at m_armed and the clock
        // keeps a late timeout from ending a statement that has already answered.
        if (m_changed.wait_until(lock, m_end) == std::cv_status::timeout && m_armed &&
            std::chrono::steady_clock::now() >= m_end) {
            m_expired = true;
            m_armed = false;
            ::shutdown(m_socket, SHUT_RDWR);
        }
    }
}

ServerDeadline::Watch::Watch(ServerDeadline *deadline, std::chrono::milliseconds bound)
    : m_deadline(deadline)
{
    if (!m_deadline)
        return;
    {
        const std::lock_guard lock(m_deadline->m_mutex);
        m_deadline->m_end = std::chrono::steady_clock::now() + bound;
        m_deadline->m_armed = true;
    }
    m_deadline->m_changed.notify_one();
}

ServerDeadline::Watch::~Watch()
{
    if (!m_deadline)
        return;
    {
        const std::lock_guard lock(m_deadline->m_mutex);
        m_deadline->m_armed = false;
    }
    m_deadline->m_changed.notify_one();
}
