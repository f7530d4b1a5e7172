#pragma once

#include <QLabel>
#include <QUrl>

#include <functional>

// A text that is a web link: link colours (visited after a successful open, red while the
// mouse is over it), underlined while the mouse is over it or always, a hand cursor, a tooltip,
// as wide as its text, opened by the desktop when clicked.
class CLinkStatic : public QLabel
{
    Q_OBJECT
public:
    enum Underline { Never = 0, Always = 1, WhileHovered = -1 };
    static const QColor LinkColour;
    static const QColor VisitedColour;
    static const QColor HoverColour;

    using Opener = std::function<bool(const QUrl &address)>;
    // Replaces how addresses are opened (none: the desktop) and returns the previous way.
    static Opener setOpener(Opener opener);

    explicit CLinkStatic(const QString &text, QWidget *parent = nullptr);

    void setTooltipText(const QString &text) { m_tooltip = text; }
    // The address a click opens; empty: the text itself.
    void setAddress(const QString &address);
    QString address() const { return m_address; }
    void setVisited(bool visited);
    bool isVisited() const { return m_visited; }
    void setUnderlineMode(Underline mode);
    bool isHovered() const { return m_over; }

    // The warning for an address that cannot be opened, by the failure code of the system.
    static QString errorText(int code);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void restyle();
    void open();

    QString m_address;
    QString m_tooltip;
    bool m_over = false;
    bool m_visited = false;
    Underline m_underline = WhileHovered;
};
