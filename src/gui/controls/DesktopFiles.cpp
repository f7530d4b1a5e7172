/*
 * Opens written files through a replaceable opener that defaults to QDesktopServices. When nothing
 * opens a file, an information box says where it was saved.
 */
#include "DesktopFiles.h"

#include "MessageBoxes.h"
#include "core/base/Replaceable.h"

#include <QDesktopServices>
#include <QDir>

namespace
{

using FileOpener = Replaceable<struct FileOpenerTag, bool(const QUrl &)>;

} // namespace

namespace DesktopFiles
{

Opener setOpener(Opener replacement)
{
    return FileOpener::replace(std::move(replacement));
}

bool open(const QUrl &file)
{
    if (FileOpener::current())
        return FileOpener::current()(file);
    return QDesktopServices::openUrl(file);
}

void openOrTellWhere(QWidget *parent, const QString &saved, const QString &path)
{
    // Turns the local path into a file URL for the opener.
    if (open(QUrl::fromLocalFile(path)))
        return;
    // Shows the path with native separators, backslashes on Windows.
    MessageBoxes::ask(parent, {QStringLiteral("%1\n%2\n但没有可以打开它的程序。")
                                   .arg(saved, QDir::toNativeSeparators(path)),
                               QStringLiteral("提示"), QMessageBox::Information});
}

} // namespace DesktopFiles
