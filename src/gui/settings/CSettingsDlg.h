#pragma once

#include <QDialog>
#include <QTabWidget>

class SettingsStore;
struct Session;

// The tabs of the settings window: up to sixteen pages, one shown at a time.
class CPageTabCtrl : public QTabWidget
{
    Q_OBJECT
public:
    static constexpr int MaxPages = 16;

    explicit CPageTabCtrl(QWidget *parent = nullptr);

    // Registers a page; false when sixteen pages are registered already.
    bool AddPage(const QString &title, QWidget *page);
    // Puts every registered page under its tab and shows the first.
    void CreatePages();

private:
    QList<QPair<QString, QWidget *>> m_pages;
};

// The settings window: print settings, item lists and users.
class CSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    CSettingsDlg(const Session &session, SettingsStore &settings, QWidget *parent = nullptr);

    CPageTabCtrl *tabs() const { return m_tabs; }

private:
    CPageTabCtrl *m_tabs;
};
