/*
 * For the object's lifetime, SQLite calls the progress every 100000 steps of its machine; a false
 * answer from advance makes SQLite interrupt the statement.
 */
#include "SqliteProgress.h"

#include <sqlite3.h>

namespace
{

constexpr int StepsBetweenReports = 100000;

int reportProgress(void *progress)
{
    return static_cast<WorkProgress *>(progress)->advance(0, 0) ? 0 : 1;
}

} // namespace

SqliteProgress::SqliteProgress(const QVariant &nativeHandle, WorkProgress &progress)
{
    // A handle of any other driver leaves m_handle null, so neither the constructor nor the
    // destructor touches SQLite.
    if (qstrcmp(nativeHandle.typeName(), "sqlite3*") != 0)
        return;
    m_handle = *static_cast<sqlite3 *const *>(nativeHandle.constData());
    if (m_handle)
        sqlite3_progress_handler(m_handle, StepsBetweenReports, reportProgress, &progress);
}

SqliteProgress::~SqliteProgress()
{
    if (m_handle)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}
