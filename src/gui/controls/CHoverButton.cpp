/*
 * A push button that keeps its own hover and pressed flags from mouse events and passes them, with
 * focus and enabled state, to drawHoverButton on each paint. Every handler that changes a flag
 * calls update() and then hands the event to QPushButton, so clicking still works as usual.
 */
#include "CHoverButton.h"

#include "HoverButtonDrawing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CHoverButton::CHoverButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setAttribute(Qt::WA_Hover);
}

void CHoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    HoverButtonLook look;
    look.text = text();
    look.font = font();
    look.textColour = palette().color(QPalette::Active, QPalette::ButtonText);
    look.disabledTextColour = palette().color(QPalette::Disabled, QPalette::ButtonText);
    look.hover = m_hover;
    look.focus = hasFocus();
    // The pressed look shows only while the mouse is also on the button, so dragging off with the
    // button held looks released.
    look.pressed = m_pressed && m_hover;
    look.enabled = isEnabled();
    drawHoverButton(painter, rect(), look);
}

void CHoverButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    m_pressed = false;
    update();
    QPushButton::leaveEvent(event);
}

void CHoverButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    update();
    QPushButton::mousePressEvent(event);
}

// While the button is held the mouse stays with it, and no leave comes until it is let go: a
// drag off the button takes the hover look away at once, and a drag back brings it again.
void CHoverButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool inside = hitButton(event->position().toPoint());
    if (inside != m_hover) {
        m_hover = inside;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void CHoverButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    update();
    QPushButton::mouseReleaseEvent(event);
}

void CHoverButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // QPushButton already answers Enter for default and auto-default buttons, so only the others
    // are clicked here. Enter with Ctrl, Shift or Alt goes on to the base class.
    if (enter && plain && !autoDefault() && !isDefault()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
