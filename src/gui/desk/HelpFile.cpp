/*
 * Finds the help and shows it. A help file in the program folder comes first; otherwise the
 * built-in page is written to the cache folder for the desktop to open. When DesktopFiles::open
 * fails, the built-in page is shown in a modal window of the program.
 */
#include "HelpFile.h"

#include "gui/controls/DesktopFiles.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
    // QFile::copy does not replace an existing file, so the old copy goes first, and each call
    // writes the page anew.
    QFile::remove(page);
    QFile::copy(QStringLiteral(":/help/help.html"), page);
    // Copies taken from the resource come out read-only; owner write lets the next call remove the
    // file.
    QFile::setPermissions(page, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther);
    return page;
}

void openHelp(QWidget *parent, const QString &programFolder)
{
    if (DesktopFiles::open(QUrl::fromLocalFile(helpPath(programFolder))))
        return;
    QDialog window(parent);
    window.setWindowTitle(QStringLiteral("帮助"));
    auto *page = new QTextBrowser(&window);
    page->setObjectName(QStringLiteral("helpPage"));
    page->setSource(QUrl(QStringLiteral("qrc:/help/help.html")));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(page);
    window.resize(640, 560);
    window.exec();
}

} // namespace HelpFile
