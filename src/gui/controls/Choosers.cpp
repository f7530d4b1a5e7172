/*
 * Wraps the font, open, save and folder dialogs so that a hook, when set, answers in place of a
 * dialog. Each kind keeps its hook in its own Replaceable slot, told apart by a tag type. The
 * setters swap in a hook and return the previous one, and each choose function checks its slot
 * before showing the real dialog.
 */
#include "Choosers.h"

#include "core/base/Replaceable.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QStandardPaths>

namespace
{

using FontAnswer = Replaceable<struct FontTag, std::optional<QFont>(const QFont &)>;
using OpenAnswer = Replaceable<struct OpenTag, QString(const QString &, const QString &)>;
using SaveAnswer = Replaceable<struct SaveTag, QString(const QString &, const QString &)>;
using FolderAnswer = Replaceable<struct FolderTag, QString(const QString &, const QString &)>;

} // namespace

namespace Choosers
{

FontHook setFontHook(FontHook hook)
{
    return FontAnswer::replace(std::move(hook));
}

FileHook setFileHook(FileHook hook)
{
    return OpenAnswer::replace(std::move(hook));
}

SaveHook setSaveHook(SaveHook hook)
{
    return SaveAnswer::replace(std::move(hook));
}

// Shares FileHook's signature, but the second argument it receives is the starting folder, not a
// filter.
FileHook setFolderHook(FileHook hook)
{
    return FolderAnswer::replace(std::move(hook));
}

QString chooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    // Hooks get only the title and starting folder; the parent is not passed to them.
    if (FolderAnswer::current())
        return FolderAnswer::current()(title, start);
    return QFileDialog::getExistingDirectory(parent, title, start);
}

std::optional<QFont> chooseFont(QWidget *parent, const QFont &initial)
{
    if (FontAnswer::current())
        return FontAnswer::current()(initial);
    // getFont sets chosen to false on cancel, which becomes nullopt.
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, initial, parent);
    return chosen ? std::optional<QFont>(font) : std::nullopt;
}

QString chooseOpenFile(QWidget *parent, const QString &title, const QString &filter)
{
    // The open hook gets the filter. The real dialog starts in its default directory, because an
    // empty QString is passed.
    if (OpenAnswer::current())
        return OpenAnswer::current()(title, filter);
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString chooseSaveFile(QWidget *parent, const QString &title, const QString &suggestedPath,
                       const QString &filter)
{
    // The save hook gets the suggested path, not the filter.
    if (SaveAnswer::current())
        return SaveAnswer::current()(title, suggestedPath);
    return QFileDialog::getSaveFileName(parent, title, suggestedPath, filter);
}

QString chooseSaveFileIn(QFileDialog &chooser, const QString &title, const QString &suggested)
{
    if (SaveAnswer::current())
        return SaveAnswer::current()(title, suggested);
    // Any result other than Accepted counts as a cancel.
    if (chooser.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string when nothing is selected.
    return chooser.selectedFiles().value(0);
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also makes missing parent folders and does nothing when the folder exists; its result
    // is not checked.
    QDir().mkpath(folder);
    return folder;
}

} // namespace Choosers
