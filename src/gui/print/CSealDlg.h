#pragma once

#include <QDialog>
#include <QImage>

class SettingsStore;

class QCheckBox;
class QLabel;
class QLineEdit;

// Imports the seal picture "signet.bmp", shows it, and keeps whether and where it is printed.
class CSealDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSealDlg(SettingsStore &settings, QWidget *parent = nullptr);

    void ImportSealPicture();
    void save();

private:
    SettingsStore &m_settings;
    void LoadSealPicture();
    void enablePositions();

    QLabel *m_frame;
    QCheckBox *m_printSeal;
    QLineEdit *m_x;
    QLineEdit *m_y;
};
