/*
 * Routes every message box through ask. It fills in a missing caption, then either calls the test
 * hook or builds a QMessageBox with Chinese access-key labels and an optional details button.
 * routeNotices makes notices from core code appear as OK boxes over the active window.
 */
#include "MessageBoxes.h"

#include "core/base/Notices.h"
#include "core/base/Replaceable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

namespace
{

using Answers =
    Replaceable<struct MessageBoxesTag, QMessageBox::StandardButton(const MessageBoxes::Request &)>;

// Notice::Icon::None, and any value not listed, maps to NoIcon.
QMessageBox::Icon iconOf(Notice::Icon icon)
{
    switch (icon) {
    case Notice::Icon::Warning:
        return QMessageBox::Warning;
    case Notice::Icon::Critical:
        return QMessageBox::Critical;
    case Notice::Icon::Information:
        return QMessageBox::Information;
    case Notice::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The details behind a button of their own, which the box adds beside its answers.
void showDetailsOnRequest(QMessageBox &box, const QString &details)
{
    if (details.isEmpty())
        return;
    box.setDetailedText(details);
    // Relabels every ActionRole button, which is where the box puts its details button once
    // detailed text is set.
    for (QAbstractButton *button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->setText(QStringLiteral("详细信息(&D)..."));
    }
}

// Every answer takes one key, whichever the default is.
void giveAccessKeys(QMessageBox &box)
{
    const struct {
        QMessageBox::StandardButton button;
        const char *text;
    } keys[] = {{QMessageBox::Ok, "确定(&O)"},
                {QMessageBox::Yes, "是(&Y)"},
                {QMessageBox::No, "否(&N)"},
                {QMessageBox::Cancel, "取消(&C)"}};
    for (const auto &key : keys) {
        // button() returns null for answers the box lacks, so only the answers present are
        // relabelled.
        if (QAbstractButton *button = box.button(key.button))
            button->setText(QString::fromUtf8(key.text));
    }
}

} // namespace

namespace MessageBoxes
{

Hook setHook(Hook hook)
{
    return Answers::replace(std::move(hook));
}

QMessageBox::StandardButton ask(QWidget *parent, const Request &request)
{
    Request shown = request;
    // The caption is filled in before the hook is called, so hooks see the caption a real box
    // would show.
    if (shown.caption.isEmpty())
        shown.caption = QApplication::applicationName();
    if (Answers::current())
        return Answers::current()(shown);
    QMessageBox box(shown.icon, shown.caption, shown.text, shown.buttons, parent);
    // NoButton leaves the choice of default to QMessageBox.
    if (shown.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(shown.defaultButton);
    giveAccessKeys(box);
    showDetailsOnRequest(box, shown.details);
    // exec's int result is cast back to the standard button that was pressed.
    return QMessageBox::StandardButton(box.exec());
}

void warn(QWidget *parent, const QString &text, const QString &caption)
{
    ask(parent, {text, caption, QMessageBox::Warning});
}

void routeNotices()
{
    Notices::setHandler([](const Notice &notice) {
        // activeWindow() is null when no window is active, and then the box has no parent. Notices
        // always get only an OK button.
        ask(QApplication::activeWindow(), {notice.text, notice.caption, iconOf(notice.icon),
                                           QMessageBox::Ok, QMessageBox::NoButton, notice.details});
    });
}

} // namespace MessageBoxes
