/*
 * A Qt Test suite for SortListModel and CSortListCtrl. It checks how a column's kind is guessed
 * from one sample cell, how rows sort by that kind, how repeated clicks toggle the direction, and
 * that Gbk::encode matches Qt's GBK codec. It also covers the alternating row backgrounds,
 * selection that follows its rows through a sort, and header clicks and tooltips in a shown view.
 * Each test builds its own model, mostly through fill, and checks the result by reading column
 * texts back in display order.
 */
#include "TestSupport.h"

#include "core/base/Gbk.h"
#include "core/lists/ListComparison.h"
#include "core/lists/SortListModel.h"
#include "gui/reports/CSortListCtrl.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStringEncoder>
#include <QTest>
#include <QToolTip>

namespace
{

// Builds two columns: A holds the given texts, and B holds each row's starting position, taken
// from rows.size() before the push. So {"b","a","c"} gets B values "0","1","2", and B then shows
// where each row came from after a sort.
void fill(SortListModel &model, const QStringList &texts)
{
    std::vector<QStringList> rows;
    for (const QString &text : texts)
        rows.push_back({text, QString::number(rows.size())});
    model.setColumns({"A", "B"}, {Qt::AlignLeft, Qt::AlignLeft});
    model.setRows(std::move(rows));
}

} // namespace

class SortListTest : public QObject
{
    Q_OBJECT
private slots:
    void kindIsGuessedFromTheSecondRow_data();
    void kindIsGuessedFromTheSecondRow();
    void sortsByKind_data();
    void sortsByKind();
    void gbkBytesAreTheCodecsForEveryCharacter();
    void sameHeadingFlipsTheDirection();
    void kindIsGuessedAgainAtEveryClick();
    void backgroundsAlternateByRowIndex();
    void selectionFollowsItsRows();
    void headerClickSortsTheView();
};

void SortListTest::kindIsGuessedFromTheSecondRow_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("kind");
    using K = ListComparison::Kind;
    // Each sample stands for the second cell of a column. The expected kinds fix the boundaries: a
    // leading minus, letters, CJK or an empty string fall back to Text, leading zeros still count
    // as Integer, and a date-time with a fractional second counts as Decimal.
    QTest::newRow("decimal") << "120.50" << int(K::Decimal);
    QTest::newRow("date") << "2016年5月20日" << int(K::Date);
    QTest::newRow("digits") << "0000123" << int(K::Integer);
    QTest::newRow("empty") << "" << int(K::Text);
    QTest::newRow("minus") << "-5" << int(K::Text);
    QTest::newRow("letters") << "A-001" << int(K::Text);
    QTest::newRow("CJK") << "张三" << int(K::Text);
    QTest::newRow("dotted date text") << "2016-05-20 08:00:00.5" << int(K::Decimal);
}

void SortListTest::kindIsGuessedFromTheSecondRow()
{
    QFETCH(QString, sample);
    QFETCH(int, kind);
    QCOMPARE(int(ListComparison::guessKind(sample)), kind);
}

void SortListTest::sortsByKind_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("ascending");
    QTest::newRow("decimals numerically") << QStringList{"10.00", "120.50", "2.00", "abc"}
                                          << QStringList{"abc", "2.00", "10.00", "120.50"};
    QTest::newRow("ids as integers")
        << QStringList{"10", "9", "100", "1"} << QStringList{"1", "9", "10", "100"};
    QTest::newRow("dates by year, month, day")
        << QStringList{"2016年5月20日", "2016年5月3日", "2015年12月31日", "2016年10月1日"}
        << QStringList{"2015年12月31日", "2016年5月3日", "2016年5月20日", "2016年10月1日"};
    // Row 1 is "A-001", so the whole column compares as text, and "100" lands before "9".
    QTest::newRow("number column with a letter sorts as text")
        << QStringList{"10", "A-001", "9", "100"} << QStringList{"10", "100", "9", "A-001"};
    QTest::newRow("second row empty sorts as text")
        << QStringList{"b", "", "a"} << QStringList{"", "a", "b"};
    // The expected order differs from code-point order, where 张 would come first, because Chinese
    // is compared by its GBK bytes.
    QTest::newRow("Chinese in GBK order")
        << QStringList{"张三", "李四", "王五", "阿"} << QStringList{"阿", "李四", "王五", "张三"};
    QTest::newRow("single row") << QStringList{"x"} << QStringList{"x"};
}

void SortListTest::sortsByKind()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ascending);
    SortListModel model;
    fill(model, texts);
    model.sortByColumn(0);
    QCOMPARE(columnTexts(model, 0), ascending);
}

void SortListTest::gbkBytesAreTheCodecsForEveryCharacter()
{
    // Every UTF-16 unit but the surrogates, then texts with characters GBK lacks and with a
    // character outside the Basic Multilingual Plane.
    QString everyUnit;
    // Surrogate units are skipped because a lone surrogate is not a whole character. Supplementary
    // characters get their own case in the third text.
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        if (!QChar::isSurrogate(unit))
            everyUnit += QChar(char16_t(unit));
    }
    // Stateless keeps each encode call independent, so one text cannot carry state into the next.
    QStringEncoder codec("GBK", QStringConverter::Flag::Stateless);
    for (const QString &text : {everyUnit, QStringLiteral("张三€ü한\u0000x"),
                                QString::fromUtf8("收据\xF0\x9F\x98\x80尾")}) {
        const QByteArray expected = codec.encode(text);
        QCOMPARE(Gbk::encode(text), expected);
    }
}

void SortListTest::sameHeadingFlipsTheDirection()
{
    SortListModel model;
    fill(model, {"3", "1", "2"});
    // The first click on a column sorts ascending, and a second click on the same column flips it.
    // Moving to another column starts ascending again, as the B values "0","1","2" show.
    model.sortByColumn(0);
    QVERIFY(model.ascending());
    model.sortByColumn(0);
    QVERIFY(!model.ascending());
    QCOMPARE(columnTexts(model, 0), (QStringList{"3", "2", "1"}));
    model.sortByColumn(1);
    QVERIFY(model.ascending());
    QCOMPARE(model.sortColumn(), 1);
    QCOMPARE(columnTexts(model, 1), (QStringList{"0", "1", "2"}));
}

void SortListTest::kindIsGuessedAgainAtEveryClick()
{
    SortListModel model;
    fill(model, {"10", "A-001", "9", "100"});
    model.sortByColumn(0); // as text: 10, 100, 9, A-001
    model.sortByColumn(0); // row 1 now reads 100: descending as integers
    QCOMPARE(columnTexts(model, 0), (QStringList{"100", "10", "9", "A-001"}));
}

void SortListTest::backgroundsAlternateByRowIndex()
{
    SortListModel model;
    fill(model, {"b", "a", "c"});
    model.sortByColumn(0);
    // After sorting, "a" (originally row 1) sits at row 0. The backgrounds below depend on the
    // display row, not the original row: even rows are green and odd rows are white.
    QCOMPARE(model.text(0, 0), "a");
    QVERIFY(!model.data(model.index(1, 0), Qt::ForegroundRole).isValid());
    QCOMPARE(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>(),
             QColor(210, 231, 180));
    QCOMPARE(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(),
             QColor(255, 255, 255));
}

void SortListTest::selectionFollowsItsRows()
{
    auto *model = new SortListModel;
    CSortListCtrl list(model, nullptr);
    fill(*model, {"c", "a", "b"});
    // Row 0 holds "c" before the sort. Ascending order moves "c" to row 2, and the selection must
    // move with it.
    list.selectOnly(0);
    list.listModel()->sortByColumn(0);
    QCOMPARE(list.selectedRowIndexes(), QList<int>{2});
    QCOMPARE(list.listModel()->text(2, 0), "c");
}

void SortListTest::headerClickSortsTheView()
{
    auto *model = new SortListModel;
    CSortListCtrl list(model, nullptr);
    // Each column entry gives a heading, a width and an optional alignment. The amount column is
    // right-aligned.
    list.setColumns({{"名称", 80}, {"金额", 60, Qt::AlignRight}});
    std::vector<QStringList> rows;
    for (const char *amount : {"10.00", "2.50", "100.00"})
        rows.push_back({"x", amount});
    model->setRows(std::move(rows));
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QHeaderView *header = list.horizontalHeader();
    // The click lands 10 px into the second section, halfway down the header.
    const QPoint second(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    // The amounts sort numerically, so "2.50" comes before "10.00".
    QCOMPARE(columnTexts(*list.listModel(), 1), (QStringList{"2.50", "10.00", "100.00"}));
    QCOMPARE(list.columnWidth(0), 80);
    // The column's horizontal alignment is reported together with vertical centering.
    QCOMPARE(list.listModel()
                 ->data(list.listModel()->index(0, 1), Qt::TextAlignmentRole)
                 .value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    // A heading cut short by its column is read whole in the header's tip.
    list.setColumnWidth(0, 8);
    // The point 2 px from the left falls inside column 0, which is now only 8 px wide, so its
    // heading is cut short.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, header->height() / 2),
                   header->viewport()->mapToGlobal(QPoint(2, header->height() / 2)));
    QApplication::sendEvent(header->viewport(), &tip);
    // QTRY_COMPARE keeps retrying because the tooltip may not show at once.
    QTRY_COMPARE(QToolTip::text(), "名称");
}

QTEST_MAIN(SortListTest)
#include "tst_sortlist.moc"
