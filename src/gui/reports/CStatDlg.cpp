/*
 * The statistics window for one month or all records, grouped by item or by customer. runStatistic
 * asks MonthlyStatistics for the groups and fills the list, keeping the grouping, period label and
 * total that showDetail, the row menu and the sheet export then reuse. The child widgets are
 * placed by hand in resizeEvent rather than by a layout, and a wheel turn the children leave
 * unhandled steps the month.
 */
#include "CStatDlg.h"

#include "CSortListCtrl.h"
#include "CStatDetailDlg.h"
#include "SheetFiles.h"
#include "core/reports/SheetExport.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/CalendarKeys.h"
#include "gui/controls/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>

namespace
{

using Grouping = MonthlyStatistics::Grouping;

// List columns; the last has no heading and stays empty.
enum Column { RowNumber, GroupValue, Subtotal, Spare };

constexpr int RowHeight = 17;
constexpr int ListTop = 40;           // below the bar of controls
constexpr int TotalsSpace = 30;       // the totals line under the list
constexpr int MinimumListHeight = 60; // the headings and two rows
const QColor Background(245, 245, 245);

QPushButton *button(QWidget *parent, const char *id, const QString &text)
{
    auto *made = numbered(new CHoverButton(text, parent), id);
    // Not auto-default, so focusing a button does not make Enter press it.
    made->setAutoDefault(false);
    return made;
}

} // namespace

CStatDlg::CStatDlg(QWidget *parent)
    : QDialog(parent), m_controls(new QWidget(this)),
      m_month(numbered(new QDateEdit(QDate::currentDate(), m_controls), "1051")),
      m_allRecords(numbered(new QCheckBox(QStringLiteral("全部记录"), m_controls), "1061")),
      m_list(numbered(new CSortListCtrl(m_rows, this), "1047")),
      m_totals(numbered(new QLabel(QStringLiteral("月总结"), this), "1046"))
{
    setWindowTitle(QStringLiteral("销售详情"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    fillBackground(this, Background);
    m_month->setCalendarPopup(true);
    openCalendarOnKeys(m_month);
    m_month->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // Wide enough for the longest date text plus room for the popup arrow, twice the box height.
    m_month->setMinimumWidth(
        m_month->fontMetrics().horizontalAdvance(QStringLiteral("0000年00月00日")) +
        m_month->sizeHint().height() * 2);
    // With all records chosen the month is disabled and ignored by chosenMonth.
    connect(m_allRecords, &QCheckBox::toggled, m_month, &QWidget::setDisabled);

    auto *byItem = button(m_controls, "1052", QStringLiteral("按事项统计(&S)"));
    auto *byCustomer = button(m_controls, "1053", QStringLiteral("按客户统计(&B)"));
    auto *exportButton = button(m_controls, "1050", QStringLiteral("导出Excel表(&E)"));
    connect(byItem, &QPushButton::clicked, this, [this] { runStatistic(Grouping::ByItem); });
    connect(byCustomer, &QPushButton::clicked, this,
            [this] { runStatistic(Grouping::ByCustomer); });
    connect(exportButton, &QPushButton::clicked, this, &CStatDlg::ExportStatisticsToSheet);
    auto *hint =
        numbered(new QLabel(QStringLiteral("[点击右键可查看详细记录]"), m_controls), "1060");
    setColour(hint, QPalette::WindowText, QColor(0, 0, 255));
    auto *bar = new QHBoxLayout(m_controls);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(QStringLiteral("统计月份："), m_controls));
    for (QWidget *control :
         QList<QWidget *>{m_month, m_allRecords, byItem, byCustomer, exportButton, hint})
        bar->addWidget(control);
    bar->addStretch();

    m_list->setRowHeight(RowHeight);
    m_list->setColumns({{QStringLiteral("序号"), 60},
                        {MonthlyStatistics::groupHeading(Grouping::ByItem), 200},
                        {QStringLiteral("金额小计"), 160, Qt::AlignRight},
                        {QString(), 115, Qt::AlignRight}});
    // The custom menu policy also lets CSortListCtrl turn Shift+F10 into this request.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // The list reports viewport positions; the menu needs screen ones.
        openRowMenu(m_list->viewport()->mapToGlobal(position));
    });

    m_totals->setFont(QFont(QStringLiteral("宋体"), 12.2));
    setColour(m_totals, QPalette::WindowText, QColor(255, 255, 0));
    fillBackground(m_totals, QColor(115, 151, 234));

    // The smallest size at which the buttons, the list and the totals line keep apart.
    setMinimumSize(m_controls->sizeHint().width() + 12, ListTop + MinimumListHeight + TotalsSpace);
    // At least 640 wide, or wider when the control bar needs it.
    resize(std::max(640, minimumWidth()), 420);
    // The window opens with the item statistics already shown.
    runStatistic(Grouping::ByItem);
}

std::optional<QDate> CStatDlg::chosenMonth() const
{
    // No month means all records.
    if (m_allRecords->isChecked())
        return std::nullopt;
    return m_month->date();
}

void CStatDlg::runStatistic(Grouping grouping)
{
    const MonthlyStatistics statistics(grouping, chosenMonth());
    // The heading and grouping change and the old rows go before the run, so a failed run leaves
    // an empty list under the new heading.
    m_rows->setHeaderText(GroupValue, MonthlyStatistics::groupHeading(grouping));
    m_grouping = grouping;
    m_rows->clear();
    const std::optional<MonthlyStatistics::Result> result = statistics.run();
    if (!result)
        return;
    std::vector<QStringList> rows;
    rows.reserve(result->groups.size());
    for (const MonthlyStatistics::Group &group : result->groups)
        rows.push_back({QString::number(rows.size() + 1), group.value, group.subtotal, QString()});
    m_rows->setRows(std::move(rows));
    m_total = result->total;
    m_periodLabel = statistics.periodLabel();
    // Total and period label are kept for the export's file name and contents.
    m_totals->setText(MonthlyStatistics::totalsLine(m_periodLabel, m_total));
}

void CStatDlg::showDetail()
{
    const int row = m_list->firstSelectedRow();
    if (row < 0)
        return;
    // Uses the grouping of the last run and the month chosen now, with the group value of the
    // first selected row.
    const MonthlyStatistics statistics(m_grouping, chosenMonth());
    CStatDetailDlg detail(statistics.detailStatement(m_rows->text(row, GroupValue)), this);
    detail.exec();
}

void CStatDlg::openRowMenu(const QPoint &globalPosition)
{
    // No menu opens while no row is selected.
    if (m_list->firstSelectedRow() < 0)
        return;
    QMenu menu(QStringLiteral("统计右键"), this);
    menu.setObjectName(QStringLiteral("158"));
    QAction *detail = menu.addAction(QStringLiteral("显示详细(&D)"));
    detail->setObjectName(QStringLiteral("32780"));
    connect(detail, &QAction::triggered, this, &CStatDlg::showDetail);
    // Runs modally; the menu is destroyed on return.
    menu.exec(globalPosition);
}

void CStatDlg::ExportStatisticsToSheet()
{
    SheetFiles::saveAndOpen(this, m_periodLabel + QStringLiteral("分类统计"),
                            [this](const QString &path, WorkProgress &) {
                                return SheetExport::writeStatistics(path, *m_rows, Subtotal,
                                                                    m_periodLabel, m_total);
                            });
}

void CStatDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Controls 30 high at the top; the list fills from ListTop to TotalsSpace above the bottom,
    // where the 25-high totals line ends 4 pixels from the edge.
    m_controls->setGeometry(6, 6, w - 12, 30);
    m_list->setGeometry(6, ListTop, w - 12, h - ListTop - TotalsSpace);
    m_totals->setGeometry(6, h - 29, w - 12, 25);
}

void CStatDlg::wheelEvent(QWheelEvent *event)
{
    // Wheel away sends Up, toward sends Down, so the month's current section steps as from the
    // keyboard.
    QKeyEvent press(QEvent::KeyPress, event->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down,
                    Qt::NoModifier);
    QApplication::sendEvent(m_month, &press);
    QDialog::wheelEvent(event);
}
