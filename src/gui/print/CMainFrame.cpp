/*
 * Builds the print preview window around a QPrintPreviewWidget that draws through the caller's
 * callback. The draw gets the alignment's extras when a form picture was given, and default extras
 * otherwise. The constructor wires the paint request before adding the toolbar, and creates the
 * PreviewAlignment only after the toolbar exists, because it is handed that bar. Closing asks the
 * alignment first and then shows the parent window again. The print action never prints; PDF
 * export is passed out as a signal.
 */
#include "CMainFrame.h"

#include "PreviewAlignment.h"
#include "core/drawing/FormUnderlay.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

CMainFrame::CMainFrame(std::unique_ptr<QPrinter> printer, PreviewDrawCallback draw,
                       QWidget *parentWindow, SettingsStore &settings,
                       std::unique_ptr<FormUnderlay> form)
    : m_printer(std::move(printer)), m_draw(std::move(draw)), m_parentWindow(parentWindow),
      m_preview(new QPrintPreviewWidget(m_printer.get(), this))
{
    // The window is destroyed once closed, and the printer and draw callback it owns go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titleFor(parentWindow->windowTitle()));
    setWindowIcon(parentWindow->windowIcon());
    setCentralWidget(m_preview);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *target) {
        // Each repaint asks the alignment for its current extras, so moved offsets show on the
        // next paint. Without a form picture, the draw gets default-constructed extras.
        m_draw(*target, m_alignment ? m_alignment->extras() : ReceiptPrinter::PreviewExtras());
    });
    QToolBar *bar = addToolBarActions();
    // PreviewAlignment needs the toolbar, so it is made after the actions. With no form picture,
    // m_alignment stays null, and each use of it here is guarded.
    if (form)
        m_alignment = new PreviewAlignment(settings, std::move(form), m_preview, bar);
    setGeometry(200, 200, 300, 300);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // The alignment may refuse the close. Ignoring the event then keeps both the preview and the
    // hidden parent as they are.
    if (m_alignment && !m_alignment->mayClose(this)) {
        event->ignore();
        return;
    }
    // The parent comes back before this window goes, so the program always has a window.
    if (m_parentWindow)
        m_parentWindow->show();
    QMainWindow::closeEvent(event);
}

// Example: a parent titled 收据 gives "收据 (预览)"; an empty parent title gives 打印预览 alone.
QString CMainFrame::titleFor(const QString &parentTitle)
{
    return parentTitle.isEmpty() ? QStringLiteral("打印预览")
                                 : parentTitle + QStringLiteral(" (预览)");
}

QToolBar *CMainFrame::addToolBarActions()
{
    QToolBar *bar = addToolBar(QStringLiteral("预览"));
    bar->setMovable(false);
    // add connects each new toolbar action's triggered signal to a member function or lambda on
    // this window; keys defaults to none.
    const auto add = [this, bar](const char *id, const QString &text, auto slot,
                                 const QList<QKeySequence> &keys = {}) {
        connect(addToolBarAction(bar, id, text, keys), &QAction::triggered, this, slot);
    };
    // The print action, including the platform's print shortcut, never prints: refusePrinting
    // shows a notice and closes the window.
    add("print", QStringLiteral("打印(&P)..."), &CMainFrame::refusePrinting,
        QKeySequence::keyBindings(QKeySequence::Print));
    bar->addSeparator();
    // The page steps hand currentPage minus or plus one to the widget as is, with no check here
    // for the first or last page.
    add("previousPage", QStringLiteral("上一页(&V)"),
        [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    add("nextPage", QStringLiteral("下一页(&N)"),
        [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    add("twoPages", QStringLiteral("两页(&T)"),
        [this] { m_preview->setViewMode(QPrintPreviewWidget::FacingPagesView); });
    add("onePage", QStringLiteral("一页(&O)"),
        [this] { m_preview->setViewMode(QPrintPreviewWidget::SinglePageView); });
    add("zoomIn", QStringLiteral("放大(&I)"), [this] { m_preview->zoomIn(); });
    add("zoomOut", QStringLiteral("缩小(&U)"), [this] { m_preview->zoomOut(); });
    add("fitPage", QStringLiteral("整页(&F)"), [this] { m_preview->fitInView(); });
    bar->addSeparator();
    // Escape closes the preview as well as the platform's close keys, and each of them goes
    // through closeEvent.
    add("close", QStringLiteral("关闭(&C)"), &QWidget::close,
        QKeySequence::keyBindings(QKeySequence::Close) + QList<QKeySequence>{Qt::Key_Escape});
    bar->addSeparator();
    // Export is only signalled; this window writes no file itself.
    add("exportPdf", QStringLiteral("导出PDF(&D)..."), &CMainFrame::pdfExportRequested);
    return bar;
}

void CMainFrame::refusePrinting()
{
    // The notice comes first; close then runs closeEvent, so the alignment can still keep the
    // window open.
    MessageBoxes::ask(this, {QStringLiteral("请使用主窗口上的“打印并保存”按钮进行打印！"),
                             QStringLiteral("提示"), QMessageBox::Information});
    close();
}
