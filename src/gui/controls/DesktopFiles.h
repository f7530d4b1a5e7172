#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Hands a file the program wrote (a workbook, a PDF) to the desktop's application for it.
namespace DesktopFiles
{

using Opener = std::function<bool(const QUrl &file)>;
// Replaces how a written file is opened (none: the desktop's default application) and returns
// the previous way.
Opener setOpener(Opener opener);

// Hands the file to the desktop; false when nothing opens it.
bool open(const QUrl &file);

// Opens the file; when nothing opens it, says where it is: "<saved>\n<path>\n但没有可以打开它的
// 程序。"
void openOrTellWhere(QWidget *parent, const QString &saved, const QString &path);

} // namespace DesktopFiles
