#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <vector>

// The rows behind every list of the program: texts by column, one item value per row that no
// other row carries, and per-row text colours. Backgrounds alternate by row index. A click on
// a column heading sorts by that column (see sortByColumn).
class SortListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row {
        QStringList texts;
        qint64 itemValue = 0;
    };

    static const QColor EvenRowBackground;
    static const QColor OddRowBackground;

    explicit SortListModel(QObject *parent = nullptr);

    void setColumns(const QStringList &headings, const QList<Qt::Alignment> &alignments);
    void setHeaderText(int column, const QString &heading);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces every row at once.
    void setRows(std::vector<Row> rows);
    int insertRow(int row, const QStringList &texts, qint64 itemValue);
    void removeRowAt(int row);
    void clear();

    const QString &text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    qint64 itemValue(int row) const { return m_rows[row].itemValue; }
    // A value no row carries yet.
    qint64 unusedItemValue() const;

    // The text colour of a row index; the colour stays with the index, not with the row, when
    // rows move. An invalid colour means the default text colour.
    void SetRowTextColour(int row, const QColor &colour);
    // Sets the colour of every row index from 0 on at once.
    void SetRowTextColours(const std::vector<QColor> &colours);
    QColor rowTextColour(int row) const;

    // Sorts by the column: the first sort of a column is ascending, each further sort of the
    // same column flips the direction.
    void sortByColumn(int column);
    int sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }

signals:
    void sorted();

private:
    std::vector<int> sortedOrder(int column) const;
    void applyOrder(const std::vector<int> &order);

    std::vector<Row> m_rows;
    std::vector<QRgb> m_textColours; // alpha 0: no colour set for that index
    QStringList m_headings;
    QList<Qt::Alignment> m_alignments;
    int m_sortColumn = -1;
    bool m_ascending = false;
    qint64 m_largestItemValue = -1;
};
