#pragma once

#include <QPushButton>

// The push button of the program's windows, drawn by drawHoverButton(): it follows the mouse
// resting on it, the keyboard focus and a press. Enter presses it when it has the focus, as Space
// does, whether or not its window has a default button.
class CHoverButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CHoverButton(const QString &text, QWidget *parent = nullptr);

    bool isHovered() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_hover = false;
    bool m_pressed = false;
};
