#pragma once

#include <QComboBox>
#include <QPointer>
#include <QTimer>

class QLabel;

// A combo box that shows its whole text in a tip over it when the text is wider than the box,
// and does the same for the items of its drop-down list that are too wide for the list.
class CTipComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CTipComboBox(QWidget *parent = nullptr);
    ~CTipComboBox() override;

    // The tip window, shown or hidden; tests look at it.
    QLabel *tip() const { return m_tip; }
    QLabel *listTip() const { return m_listTip; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    QRect sensitiveArea() const;
    // Shows or hides the box's tip for the mouse at the position (box coordinates).
    void updateTip(const QPoint &position);
    void showListTip(const QPoint &position);
    void checkCursor();

    QLabel *m_tip;
    QLabel *m_listTip;
    QTimer m_timer;
};
