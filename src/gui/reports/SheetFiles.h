#pragma once

#include "core/base/WorkProgress.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

// Where exported workbooks go and how they are handed to the desktop: a new file in the user's
// documents folder, opened with the desktop's application for it.
namespace SheetFiles
{

// A file name that no file in the folder has yet: the name, the time and ".xlsx".
QString newPath(const QString &folder, const QString &name, const QDateTime &when);

// Writes the workbook to a new file, showing the progress of a long write, and opens it. When it
// cannot be written or opened a message says so, with the file's path; a cancelled write leaves
// no file.
void saveAndOpen(QWidget *parent, const QString &name,
                 const std::function<bool(const QString &path, WorkProgress &progress)> &write);

} // namespace SheetFiles
