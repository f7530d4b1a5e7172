#pragma once

#include <QtGlobal>

// Long work tells how far it has come and learns whether to go on: a window shows a progress
// dialog with a cancel button, the terminal a progress line.
class WorkProgress
{
public:
    virtual ~WorkProgress() = default;

    // `done` of `total` steps (total 0: not known). False: the work is cancelled; it stops and
    // leaves nothing behind.
    virtual bool advance(qint64 done, qint64 total) = 0;

    // Work that no one watches: it always goes on.
    static WorkProgress &unwatched();
};
