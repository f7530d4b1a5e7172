/*
 * Runs one PDF export: a save dialog starting in the documents folder, then the caller's writer
 * with a progress window, then either a warning or the written file opened.
 */
#include "PdfFiles.h"

#include "gui/controls/Choosers.h"
#include "gui/controls/DesktopFiles.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/ProgressWindow.h"

#include <QDir>

namespace PdfFiles
{

bool chooseAndWrite(QWidget *parent, const QString &suggestedName,
                    const std::function<bool(const QString &path, WorkProgress &progress)> &write)
{
    const QString path =
        Choosers::chooseSaveFile(parent, QStringLiteral("导出PDF文件"),
                                 QDir(Choosers::documentsFolder()).filePath(suggestedName),
                                 QStringLiteral("PDF文件 (*.pdf)"));
    // An empty path means the dialog was dismissed; nothing is written or said.
    if (path.isEmpty())
        return false;
    ProgressWindow progress(parent, QStringLiteral("正在写入PDF文件..."));
    const bool written = write(path, progress);
    progress.finish();
    if (!written) {
        // A write stopped from the progress window returns false without a warning.
        if (!progress.wasCancelled())
            MessageBoxes::warn(
                parent,
                QStringLiteral("无法写入PDF文件：\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    DesktopFiles::openOrTellWhere(parent, QStringLiteral("PDF文件已保存为："), path);
    return true;
}

} // namespace PdfFiles
