#pragma once

#include <QDialog>

class SettingsStore;

class QLineEdit;

// The width and height of the custom paper, used with paper format 1.
class CPaperSizeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPaperSizeDlg(SettingsStore &settings, QWidget *parent = nullptr);

    void save();

private:
    SettingsStore &m_settings;
    QLineEdit *m_width;
    QLineEdit *m_height;
};
