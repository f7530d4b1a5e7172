#pragma once

#include "core/base/WorkProgress.h"

#include <QString>

#include <functional>

class QWidget;

namespace PdfFiles
{

// Asks where to write a PDF file (title "导出PDF文件", the suggested name in the user's
// documents folder), writes it there, showing the progress of a long write, and opens it with
// the desktop's viewer; says so when it cannot be written, and where it is when nothing opens it.
// A cancelled write says nothing. True when the file was written.
bool chooseAndWrite(QWidget *parent, const QString &suggestedName,
                    const std::function<bool(const QString &path, WorkProgress &progress)> &write);

} // namespace PdfFiles
