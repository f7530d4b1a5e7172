/*
 * Table-driven checks for two conversions of receipt amounts. AmountToCapitals writes a double in
 * Chinese capital numerals with yuan, jiao and fen units. TypedAmount::read parses a typed string
 * into whole fen plus a Reading verdict. The capitals cases cover zero runs inside and across the
 * wan and yi groups, negatives, rounding at half a fen, and twelve-digit amounts. The parsing
 * cases cover full-width digits and signs, ideographic points and commas, grouping separators,
 * currency marks, and the inputs that must come back as empty, zero, not a number or too large.
 */
#include "core/receipts/AmountCapitals.h"
#include "core/receipts/TypedAmount.h"

#include <QTest>

class CapitalsTest : public QObject
{
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
    void typedAmounts_data();
    void typedAmounts();
};

void CapitalsTest::capitals_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    // A zero digit between nonzero ones is written once as 零 and trailing zeros are dropped. For
    // example, 1010 gives 壹仟 for the thousands, 零 for the empty hundreds, then 壹拾 for the tens,
    // ending in 元整 because there is no jiao or fen.
    const QList<QPair<double, const char *>> cases = {
        {0, "零元整"},
        {0.05, "伍分"},
        {0.5, "伍角"},
        {0.55, "伍角伍分"},
        {1, "壹元整"},
        {10, "壹拾元整"},
        {10.5, "壹拾元伍角"},
        {101, "壹佰零壹元整"},
        {110, "壹佰壹拾元整"},
        {1001, "壹仟零壹元整"},
        {1010, "壹仟零壹拾元整"},
        {3000.06, "叁仟元零陆分"},
        {10000, "壹万元整"},
        {10010, "壹万零壹拾元整"},
        {20003.4, "贰万零叁元肆角"},
        {100100, "壹拾万零壹佰元整"},
        {1010000, "壹佰零壹万元整"},
        {10100000, "壹仟零壹拾万元整"},
        {100000001, "壹亿零壹元整"},
        {100010000, "壹亿零壹万元整"},
        {101000000, "壹亿零壹佰万元整"},
        {1000100000, "壹拾亿零壹拾万元整"},
        {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
        {1234.5, "壹仟贰佰叁拾肆元伍角"},
        {20160520.5, "贰仟零壹拾陆万零伍佰贰拾元伍角"},
        {123456789.12, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {-12.3, "负壹拾贰元叁角"},
        {-0.01, "负壹分"},
        {-0.5, "负伍角"},
        {0.004, "零元整"},
        {0.005, "壹分"},
        {0.995, "玖角玖分"}, // 0.995 lies just below the half
        {0.996, "壹元整"},
        {1000000000000, "壹元整"},
        {1100000000000, "壹壹仟亿元整"},
        {-0.0, "零元整"},
    };
    // Row names show the amount to three decimals next to the expected text, which makes a failing
    // row easy to find.
    for (const auto &[amount, text] : cases)
        QTest::addRow("%.3f %s", amount, text) << amount << QString::fromUtf8(text);
}

void CapitalsTest::capitals()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    // The whole string is compared, so a missing 整 or an extra 零 fails the row.
    QCOMPARE(AmountToCapitals(amount), text);
}

void CapitalsTest::typedAmounts_data()
{
    using Reading = TypedAmount::Reading;
    QTest::addColumn<QString>("typed");
    // Reading must be known to Qt's meta-type system for addColumn and QFETCH to carry it.
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<qint64>("fen");
    // fen is the amount in hundredths of a yuan, rounded half up at the third decimal: "1.005"
    // gives 101 and "1.004" gives 100. Every row that is not Reading::Amount expects fen 0.
    const struct {
        const char *typed;
        Reading reading;
        qint64 fen;
    } cases[] = {
        {"1234.5", Reading::Amount, 123450},
        {"１２．５", Reading::Amount, 1250},
        {"１０００", Reading::Amount, 100000},
        {"12。5", Reading::Amount, 1250},
        {"1,000.00", Reading::Amount, 100000},
        {"1 000", Reading::Amount, 100000},
        {"1\u3000000", Reading::Amount, 100000}, // an ideographic blank
        {"1，000", Reading::Amount, 100000},
        {"12,345,678.9", Reading::Amount, 1234567890},
        {"￥500", Reading::Amount, 50000},
        {"¥ 500元", Reading::Amount, 50000},
        {"500元", Reading::Amount, 50000},
        {"  .5 ", Reading::Amount, 50},
        {"5.", Reading::Amount, 500},
        {"-12.3", Reading::Amount, -1230},
        {"－１", Reading::Amount, -100},
        {"-￥1", Reading::Amount, -100},
        {"1.005", Reading::Amount, 101},
        {"1.004", Reading::Amount, 100},
        {"999999999999.99", Reading::Amount, 99999999999999},
        {"", Reading::Empty, 0},
        {"  ", Reading::Empty, 0},
        {"0.00", Reading::Zero, 0},
        {"0.004", Reading::Zero, 0},
        {"-0", Reading::Zero, 0},
        {"abc", Reading::NotANumber, 0},
        {"1e3", Reading::NotANumber, 0},
        {"12.3.4", Reading::NotANumber, 0},
        {"1,00", Reading::NotANumber, 0},
        {"1,000 000", Reading::NotANumber, 0},
        {"10000,000", Reading::NotANumber, 0},
        {"+-1", Reading::NotANumber, 0},
        {"12元5角", Reading::NotANumber, 0},
        {"元", Reading::NotANumber, 0},
        {".", Reading::NotANumber, 0},
        {"0x10", Reading::NotANumber, 0},
        {"999999999999.995", Reading::TooLarge, 0},
        {"1000000000000", Reading::TooLarge, 0},
        {"100000000000000000000", Reading::TooLarge, 0},
    };
    for (const auto &c : cases) {
        QTest::addRow("%s", c.typed) << QString::fromUtf8(c.typed) << c.reading << qint64(c.fen);
    }
}

void CapitalsTest::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(TypedAmount::Reading, reading);
    QFETCH(qint64, fen);
    // read returns the verdict and the fen together, so each row checks both.
    const TypedAmount amount = TypedAmount::read(typed);
    QCOMPARE(amount.reading, reading);
    QCOMPARE(amount.fen, fen);
}

QTEST_APPLESS_MAIN(CapitalsTest)
#include "tst_capitals.moc"
