#include "HelpFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace HelpFile
{

QString helpPath(const QString &programFolder)
{
    const QString folderHelp = QDir(programFolder).filePath(ProgramFolderHelp);
    if (QFile::exists(folderHelp))
        return folderHelp;
    // The page travels inside the program; the desktop needs it as a file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    const QString page = QDir(folder).filePath(QStringLiteral("收款收据帮助.html"));
    QFile::remove(page);
    QFile::copy(QStringLiteral(":/help/help.html"), page);
    QFile::setPermissions(page, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther);
    return page;
}

void openHelp(const QString &programFolder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpPath(programFolder)));
}

} // namespace HelpFile
