/*
 * A label that behaves as a hyperlink. restyle() sets the underline and colour from the hover,
 * visited and underline-mode state and resizes to the text; every setter and every enter or leave
 * event calls it. A left release inside the label opens the address through the replaceable opener
 * if one is set, else through QDesktopServices. Success marks the link visited; failure beeps and
 * shows a warning with errorText's message for NoAssociation.
 */
#include "CLinkStatic.h"

#include "MessageBoxes.h"
#include "core/base/Replaceable.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>

namespace
{

using LinkOpener = Replaceable<struct LinkOpenerTag, bool(const QUrl &)>;

// What the system says when no program opens the address.
constexpr int NoAssociation = 31;

} // namespace

// Link blue, visited purple and hover red.
const QColor CLinkStatic::LinkColour(0, 0, 238);
const QColor CLinkStatic::VisitedColour(85, 26, 139);
const QColor CLinkStatic::HoverColour(255, 0, 0);

CLinkStatic::Opener CLinkStatic::setOpener(Opener replacement)
{
    return LinkOpener::replace(std::move(replacement));
}

CLinkStatic::CLinkStatic(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // An empty address means the label's own text is the address.
    setAddress(QString());
}

void CLinkStatic::setAddress(const QString &address)
{
    m_address = address.isEmpty() ? text() : address;
    // A label built with no text shows its address instead.
    if (text().isEmpty())
        setText(m_address);
    // A non-empty m_tooltip takes priority over the address.
    setToolTip(m_tooltip.isEmpty() ? m_address : m_tooltip);
    restyle();
}

void CLinkStatic::setVisited(bool visited)
{
    m_visited = visited;
    restyle();
}

void CLinkStatic::setUnderlineMode(Underline mode)
{
    m_underline = mode;
    restyle();
}

void CLinkStatic::restyle()
{
    QFont shown = font();
    shown.setUnderline(m_underline == Always || (m_underline == WhileHovered && m_over));
    setFont(shown);
    QPalette colours = palette();
    // The hover colour wins over visited, which wins over the plain link colour.
    colours.setColor(QPalette::WindowText,
                     m_over ? HoverColour : (m_visited ? VisitedColour : LinkColour));
    setPalette(colours);
    // As wide as its text, underlined or not.
    adjustSize();
}

void CLinkStatic::enterEvent(QEnterEvent *event)
{
    m_over = true;
    restyle();
    QLabel::enterEvent(event);
}

void CLinkStatic::leaveEvent(QEvent *event)
{
    m_over = false;
    restyle();
    QLabel::leaveEvent(event);
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release still inside the label opens it, so pressing and dragging off cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QLabel::mouseReleaseEvent(event);
}

void CLinkStatic::open()
{
    // Cleared first so that the restyle after the attempt, in setVisited or below, draws the
    // visited or link colour rather than the hover one.
    m_over = false;
    const QUrl url = QUrl::fromUserInput(m_address);
    const bool opened =
        LinkOpener::current() ? LinkOpener::current()(url) : QDesktopServices::openUrl(url);
    if (opened) {
        setVisited(true);
        return;
    }
    restyle();
    QApplication::beep();
    // Whatever the cause, the message always uses the text for NoAssociation.
    MessageBoxes::ask(this,
                      {QStringLiteral("Unable to open hyperlink:\n\n") + errorText(NoAssociation),
                       QString(), QMessageBox::Warning});
}

QString CLinkStatic::errorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral(
            "The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not\nbe completed because other DDE "
                              "transactions\nwere being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    // Any code without its own case reads as "Unknown Error (n) occurred." with the number filled
    // in.
    default:
        return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}
