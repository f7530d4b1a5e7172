#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

// The system's font and file choosers, answerable by a test in advance like the message boxes.
namespace Choosers
{

using FontHook = std::function<std::optional<QFont>(const QFont &initial)>;
using FileHook = std::function<QString(const QString &title, const QString &filter)>;
using SaveHook = std::function<QString(const QString &title, const QString &suggestedPath)>;

FontHook setFontHook(FontHook hook);
FileHook setFileHook(FileHook hook);
SaveHook setSaveHook(SaveHook hook);
// Answers the folder chooser with (title, starting folder).
FileHook setFolderHook(FileHook hook);

// The chosen font, or nothing when the chooser was cancelled.
std::optional<QFont> chooseFont(QWidget *parent, const QFont &initial);
// The chosen file, or the empty text when the chooser was cancelled.
QString chooseOpenFile(QWidget *parent, const QString &title, const QString &filter);
// The chosen folder, or the empty text when the chooser was cancelled.
QString chooseFolder(QWidget *parent, const QString &title, const QString &start);
// The user's documents folder, where the program suggests saving files; made when missing, so
// that a chooser opens on it.
QString documentsFolder();
// The file chosen in a save chooser the caller has made; the empty text when cancelled.
QString chooseSaveFileIn(QFileDialog &chooser, const QString &title, const QString &suggested);
// The file to write, starting from the suggested path; the empty text when cancelled.
QString chooseSaveFile(QWidget *parent, const QString &title, const QString &suggestedPath,
                       const QString &filter);

} // namespace Choosers
