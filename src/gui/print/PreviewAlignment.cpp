/*
 * Adds the form picture and print-offset controls to a print preview's toolbar and keeps the
 * offset shown, drawn and stored. The constructor builds the actions and installs itself as event
 * filter on the preview's graphics view and its viewport; eventFilter then hands keys to moveByKey
 * and mouse events to drag while adjusting is on, and both end in setOffset, which updates the
 * label and redraws. extras() gives the drawing the current offset and, while shown, the picture;
 * save and mayClose write it back to the settings.
 */
#include "PreviewAlignment.h"

#include "CTemplatePage.h"
#include "core/drawing/FormUnderlay.h"
#include "core/settings/SettingsStore.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QAction>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QToolBar>

#include <cmath>

namespace
{

// The offsets last stored in the settings, against which unsaved changes are measured.
QPoint storedOffset(const SettingsStore &settings)
{
    return {settings.values().offsetX, settings.values().offsetY};
}

} // namespace

PreviewAlignment::PreviewAlignment(SettingsStore &settings, std::unique_ptr<FormUnderlay> form,
                                   QPrintPreviewWidget *preview, QToolBar *bar)
    : QObject(preview), m_settings(settings), m_form(std::move(form)), m_preview(preview),
      m_view(preview->findChild<QGraphicsView *>()),
      m_viewport(m_view ? m_view->viewport() : nullptr), m_shown(new QLabel(bar)),
      m_offset(storedOffset(settings))
{
    bar->addSeparator();
    m_showForm = addToolBarAction(bar, "showForm", QStringLiteral("显示底图(&G)"));
    m_showForm->setCheckable(true);
    m_showForm->setChecked(true);
    connect(m_showForm, &QAction::toggled, m_preview, &QPrintPreviewWidget::updatePreview);
    m_adjust = addToolBarAction(bar, "adjustOffset", QStringLiteral("调整位置(&M)"));
    m_adjust->setCheckable(true);
    connect(m_adjust, &QAction::toggled, this, &PreviewAlignment::startAdjusting);
    connect(addToolBarAction(bar, "saveOffset", QStringLiteral("保存偏移(&S)")),
            &QAction::triggered, this, &PreviewAlignment::save);
    m_shown->setObjectName(QStringLiteral("shownOffset"));
    m_shown->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(m_shown);
    // Only fills the label: the offset equals m_offset here, so no redraw happens.
    setOffset(m_offset);
    if (!m_view) { // the preview draws its pages elsewhere: the values cannot be moved here
        m_adjust->setEnabled(false);
        return;
    }
    // Keys arrive at the view, which holds focus; mouse presses and moves arrive at its viewport.
    m_view->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

PreviewAlignment::~PreviewAlignment() = default;

ReceiptPrinter::PreviewExtras PreviewAlignment::extras() const
{
    // The picture stays owned here; the drawing gets it only while the toggle is checked.
    return {m_showForm->isChecked() ? m_form.get() : nullptr, m_offset};
}

bool PreviewAlignment::unsaved() const
{
    return m_offset != storedOffset(m_settings);
}

bool PreviewAlignment::mayClose(QWidget *window)
{
    if (!unsaved())
        return true;
    switch (MessageBoxes::ask(window, {QStringLiteral("打印偏差已调整为左右 %1、上下 %2，还没有"
                                                      "保存。要保存吗？")
                                           .arg(m_offset.x())
                                           .arg(m_offset.y()),
                                       QStringLiteral("提示"), QMessageBox::Question,
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                       QMessageBox::Yes})) {
    // A failed save keeps the preview open.
    case QMessageBox::Yes:
        return save();
    case QMessageBox::No:
        return true;
    // Cancel, or closing the box, keeps the preview open.
    default:
        return false;
    }
}

bool PreviewAlignment::save()
{
    // Starts from the whole stored layout so only the two offsets change.
    SettingsStore::PrintLayout layout = m_settings.printLayout();
    layout.offsetX = QString::number(m_offset.x());
    layout.offsetY = QString::number(m_offset.y());
    if (!m_settings.setPrintLayout(layout))
        return false;
    CTemplatePage::tellSaved(m_preview);
    return true;
}

void PreviewAlignment::setOffset(const QPoint &offset)
{
    const bool moved = offset != m_offset;
    m_offset = offset;
    m_shown->setText(QStringLiteral("打印偏差：左右 %1  上下 %2").arg(offset.x()).arg(offset.y()));
    // Redraws only on a real change, so drag moves that round to the same point cause no redraw.
    if (moved)
        m_preview->updatePreview();
}

void PreviewAlignment::startAdjusting(bool on)
{
    if (on)
        m_viewport->setCursor(Qt::SizeAllCursor);
    else
        m_viewport->unsetCursor();
    // A press begun before the toggle changed is forgotten, and the view takes focus so arrow keys
    // come here at once.
    m_dragStart.reset();
    if (on)
        m_view->setFocus();
}

bool PreviewAlignment::eventFilter(QObject *watched, QEvent *event)
{
    // While adjusting is off every event passes through untouched.
    if (!m_adjust->isChecked())
        return false;
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        return moveByKey(key->key(), key->modifiers());
    }
    if (watched == m_viewport)
        return drag(event);
    return false;
}

bool PreviewAlignment::moveByKey(int key, Qt::KeyboardModifiers modifiers)
{
    const std::optional<QPoint> step = arrowStep(key, modifiers);
    if (step)
        setOffset(m_offset + *step);
    // Only keys that give a step are consumed, so other keys still reach the view.
    return step.has_value();
}

bool PreviewAlignment::drag(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Left button only; the offset at the press is kept so every move is measured from it.
        m_dragStart = mouse->position().toPoint();
        m_offsetAtDragStart = m_offset;
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragStart)
            return false;
        // The offset is rebuilt from the press each time instead of added to, so rounding never
        // accumulates; at 2 view pixels per unit a 7 pixel drag gives 3.5, rounded to 4.
        const QPointF moved =
            (static_cast<QMouseEvent *>(event)->position() - *m_dragStart) / viewPixelsPerUnit();
        setOffset(m_offsetAtDragStart +
                  QPoint(int(std::lround(moved.x())), int(std::lround(moved.y()))));
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release with no press started here is left to the view.
        if (!m_dragStart)
            return false;
        m_dragStart.reset();
        return true;
    default:
        return false;
    }
}

double PreviewAlignment::viewPixelsPerUnit() const
{
    // Example: zoom 2, a 96 dpi view and 96 screen dots per inch give 2 view pixels per offset
    // unit.
    return m_preview->zoomFactor() * m_view->logicalDpiX() /
           ReceiptPrinter::screenDotsPerInch().width();
}
