#pragma once

#include <QString>

class QWidget;

// The help of the program: "Zhelvo帮助.chm" of the program folder when there is one, otherwise
// the program's own help page, opened by the desktop; where the desktop has no program for it,
// the program's own page in a window of the program ("帮助").
namespace HelpFile
{

inline const QString ProgramFolderHelp = QStringLiteral("Zhelvo帮助.chm");

// The file that opens: the folder's help file, or the help page written out for the desktop.
QString helpPath(const QString &programFolder);
void openHelp(QWidget *parent, const QString &programFolder);

} // namespace HelpFile
