/*
 * Names an unused spreadsheet path in the documents folder, lets the caller write it, then opens
 * it. Opening goes through a replaceable opener when one is set.
 */
#include "SheetFiles.h"

#include "data/Replaceable.h"
#include "ui/Choosers.h"
#include "ui/MessageBoxes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>

namespace
{

using SheetOpener = Replaceable<struct SheetOpenerTag, bool(const QUrl &)>;

bool openFile(const QUrl &file)
{
    // A replacement set with setOpener takes the place of the desktop's default handler.
    if (SheetOpener::current())
        return SheetOpener::current()(file);
    return QDesktopServices::openUrl(file);
}

} // namespace

namespace SheetFiles
{

Opener setOpener(Opener replacement)
{
    return SheetOpener::replace(std::move(replacement));
}

QString newPath(const QString &folder, const QString &name, const QDateTime &when)
{
    const QString stem = name + when.toString(QStringLiteral(" yyyy-MM-dd HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".xlsx"));
    // Clashing names get a counter starting at 2, such as "Report … (2).xlsx", then "(3)", until
    // no file has that name.
    for (int copy = 2; QFile::exists(path); ++copy)
        path = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(copy));
    return path;
}

void saveAndOpen(QWidget *parent, const QString &name,
                 const std::function<bool(const QString &path)> &write)
{
    const QString path = QDir::toNativeSeparators(
        newPath(Choosers::documentsFolder(), name, QDateTime::currentDateTime()));
    // A failed write removes whatever part of the file was left, then warns with the path.
    if (!write(path)) {
        QFile::remove(path);
        MessageBoxes::warn(parent, QStringLiteral("无法写入表格文件：\n%1").arg(path));
        return;
    }
    if (!openFile(QUrl::fromLocalFile(path)))
        MessageBoxes::ask(parent,
                          {QStringLiteral("表格已保存为：\n%1\n但没有可以打开它的程序。").arg(path),
                           QStringLiteral("提示"), QMessageBox::Information});
}

} // namespace SheetFiles
