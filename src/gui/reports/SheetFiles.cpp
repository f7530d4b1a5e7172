/*
 * Chooses a new workbook path in the documents folder and runs one export through it. The caller's
 * writer gets that path and a progress window. If the write fails or is cancelled, the file is
 * removed. A finished file is handed to the desktop to open, or its location is shown.
 */
#include "SheetFiles.h"

#include "gui/controls/Choosers.h"
#include "gui/controls/DesktopFiles.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/ProgressWindow.h"

#include <QDir>
#include <QFile>

namespace SheetFiles
{

QString newPath(const QString &folder, const QString &name, const QDateTime &when)
{
    // The stem includes the seconds, so names collide only for exports of the same name within one
    // second.
    const QString stem = name + when.toString(QStringLiteral(" yyyy-MM-dd HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".xlsx"));
    // After a collision the loop tries "stem (2).xlsx", then "stem (3).xlsx", and so on, until a
    // name is free.
    for (int copy = 2; QFile::exists(path); ++copy)
        path = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(copy));
    return path;
}

void saveAndOpen(QWidget *parent, const QString &name,
                 const std::function<bool(const QString &path, WorkProgress &progress)> &write)
{
    const QString path = QDir::toNativeSeparators(
        newPath(Choosers::documentsFolder(), name, QDateTime::currentDateTime()));
    ProgressWindow progress(parent, QStringLiteral("正在导出表格..."));
    const bool written = write(path, progress);
    progress.finish();
    if (!written) {
        QFile::remove(path);
        // A cancel is the user's own choice, so it is not reported; only a write that fails on its
        // own gets the warning with the path.
        if (!progress.wasCancelled())
            MessageBoxes::warn(parent, QStringLiteral("无法写入表格文件：\n%1").arg(path));
        return;
    }
    DesktopFiles::openOrTellWhere(parent, QStringLiteral("表格已保存为："), path);
}

} // namespace SheetFiles
