/*
 * Wraps the font, open-file and save-file dialogs so that a hook, when one is set, answers in
 * place of the dialog. Each hook lives in a function-local static, and each setter returns the
 * hook it replaced so a caller can put it back.
 */
#include "Choosers.h"

#include <QFileDialog>
#include <QFontDialog>

#include <utility>

namespace
{

Choosers::FontHook &fontHook()
{
    static Choosers::FontHook hook;
    return hook;
}

Choosers::FileHook &fileHook()
{
    static Choosers::FileHook hook;
    return hook;
}

Choosers::SaveHook &saveHook()
{
    static Choosers::SaveHook hook;
    return hook;
}

} // namespace

namespace Choosers
{

FontHook setFontHook(FontHook hook)
{
    // std::exchange stores the new hook and hands back the old one; setting an empty hook brings
    // back the real dialog.
    return std::exchange(fontHook(), std::move(hook));
}

FileHook setFileHook(FileHook hook)
{
    return std::exchange(fileHook(), std::move(hook));
}

SaveHook setSaveHook(SaveHook hook)
{
    return std::exchange(saveHook(), std::move(hook));
}

std::optional<QFont> chooseFont(QWidget *parent, const QFont &initial)
{
    if (fontHook())
        return fontHook()(initial);
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, initial, parent);
    // A cancelled dialog gives nullopt rather than the font getFont returns.
    return chosen ? std::optional<QFont>(font) : std::nullopt;
}

QString chooseOpenFile(QWidget *parent, const QString &title, const QString &filter)
{
    if (fileHook())
        return fileHook()(title, filter);
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString chooseSaveFile(QWidget *parent, const QString &title, const QString &suggestedPath,
                       const QString &filter)
{
    if (saveHook())
        return saveHook()(title, suggestedPath);
    return QFileDialog::getSaveFileName(parent, title, suggestedPath, filter);
}

QString chooseSaveFileIn(QFileDialog &chooser, const QString &title, const QString &suggested)
{
    if (saveHook())
        return saveHook()(title, suggested);
    // The caller's dialog runs as the caller set it up; a cancel, or an accept with no selected
    // file, gives an empty string.
    if (chooser.exec() != QDialog::Accepted)
        return QString();
    return chooser.selectedFiles().value(0);
}

} // namespace Choosers
