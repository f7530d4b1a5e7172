#pragma once

#include "core/drawing/ReceiptPrinter.h"

#include <QObject>
#include <QPoint>

#include <memory>

class FormUnderlay;
class SettingsStore;
class QAction;
class QGraphicsView;
class QLabel;
class QPrintPreviewWidget;
class QToolBar;

// The picture of the pre-printed form under the preview, and the print offsets moved over it:
// "显示底图" shows or hides the picture; while "调整位置" is on, the arrow keys (Shift for ten) and
// a drag on the page move the values by whole screen pixels, the unit the print settings page
// stores; "保存偏移" stores them as that page's "保存" does.
class PreviewAlignment : public QObject
{
    Q_OBJECT
public:
    // Adds its entries after a separator at the end of the toolbar.
    PreviewAlignment(SettingsStore &settings, std::unique_ptr<FormUnderlay> form,
                     QPrintPreviewWidget *preview, QToolBar *bar);
    ~PreviewAlignment() override;

    // What the preview draws beyond the print.
    ReceiptPrinter::PreviewExtras extras() const;
    // Whether the preview may close: offsets moved and not saved are saved or dropped as the
    // clerk answers.
    bool mayClose(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool unsaved() const;
    bool save();
    void setOffset(const QPoint &offset);
    void startAdjusting(bool on);
    bool moveByKey(int key, Qt::KeyboardModifiers modifiers);
    bool drag(QEvent *event);
    // Screen pixels of the view per offset unit at the preview's zoom.
    double viewPixelsPerUnit() const;

    SettingsStore &m_settings;
    std::unique_ptr<FormUnderlay> m_form;
    QPrintPreviewWidget *m_preview;
    QGraphicsView *m_view;
    // Kept apart from the view: while the view is being destroyed, its events still pass here.
    QWidget *m_viewport;
    QAction *m_showForm;
    QAction *m_adjust;
    QLabel *m_shown;
    QPoint m_offset;
    std::optional<QPoint> m_dragStart; // view position where the drag began
    QPoint m_offsetAtDragStart;
};
