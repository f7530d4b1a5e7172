/*
 * A single shared progress that never cancels stands for unwatched work.
 */
#include "WorkProgress.h"

namespace
{

class Unwatched : public WorkProgress
{
public:
    bool advance(qint64, qint64) override { return true; }
};

} // namespace

WorkProgress &WorkProgress::unwatched()
{
    static Unwatched progress;
    return progress;
}
