#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends a server statement that gets no answer in time. The server bounds its own statements,
// but a server that has stopped (or a link that silently drops every packet) answers nothing,
// not even a cancel: when the bound passes, the connection's socket is shut down, so that the
// driver's wait returns at once with the connection lost and the transaction is never committed.
class ServerDeadline
{
public:
    explicit ServerDeadline(int socket);
    ~ServerDeadline();
    ServerDeadline(const ServerDeadline &) = delete;
    ServerDeadline &operator=(const ServerDeadline &) = delete;

    // Whether an earlier statement's bound has passed: the connection is gone.
    bool expired() const;

    // The bound of one statement, from its start to its answer.
    class Watch
    {
    public:
        Watch(ServerDeadline *deadline, std::chrono::milliseconds bound);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        ServerDeadline *m_deadline;
    };

private:
    void watch();

    const int m_socket;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_end;
    bool m_armed = false;
    bool m_expired = false;
    bool m_stopping = false;
    std::thread m_thread;
};
