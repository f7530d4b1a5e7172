#pragma once

#include <QComboBox>

// An editable combo box that completes the typed text with the first entry, in list order,
// that begins with it (ignoring case), and selects the completed tail so that typing on
// replaces it. A keystroke that deletes (Backspace, Delete) never completes, and Escape takes a
// completed tail away without going further.
class CAutoCompleteCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit CAutoCompleteCombo(bool sorted, QWidget *parent = nullptr);

    // Replaces the entries; the edit text stays as it is.
    void setItems(QStringList items);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void complete(const QString &typed);
    // Notes whether the key may complete; true when the key was Escape and it took the completed
    // tail away, so that nothing else sees it.
    bool takeKey(const QKeyEvent &key);

    bool m_sorted;
    bool m_completing = true;
    int m_completedFrom = -1; // where the tail the last completion selected begins
};
