#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace PdfFiles
{

// Asks where to write a PDF file (title "导出PDF文件", the suggested name in the user's
// documents folder), writes it there and opens it with the desktop's viewer; says so when it
// cannot be written, and where it is when nothing opens it.
void chooseAndWrite(QWidget *parent, const QString &suggestedName,
                    const std::function<bool(const QString &path)> &write);

} // namespace PdfFiles
