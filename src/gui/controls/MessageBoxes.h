#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so that a test can answer it in advance
// instead of a window waiting for a click.
namespace MessageBoxes
{

struct Request {
    QString text;
    QString caption; // empty: the program name
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The button Enter presses; none: the box's own choice. A question whose yes destroys or
    // replaces something names its no here.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Shown under the box's "详细信息" button; empty: no such button.
    QString details = QString();
};

using Hook = std::function<QMessageBox::StandardButton(const Request &)>;

// Replaces the hook (none: real message boxes) and returns the previous one.
Hook setHook(Hook hook);

QMessageBox::StandardButton ask(QWidget *parent, const Request &request);
// A refusal of the user's input: the text with a warning icon and an OK button.
void warn(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("注意"));

// Shows the notices of operations that have no window of their own.
void routeNotices();

} // namespace MessageBoxes
