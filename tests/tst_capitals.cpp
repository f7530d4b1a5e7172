#include "core/receipts/AmountCapitals.h"

#include <QTest>

class CapitalsTest : public QObject
{
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
};

void CapitalsTest::capitals_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    const QList<QPair<double, const char *>> cases = {
        {0, "元整"},
        {0.05, "元零伍分"},
        {0.5, "元伍角"},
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
        {-0.01, "负元零壹分"},
        {0.004, "元整"},
        {0.005, "元零壹分"},
        {0.995, "元玖角玖分"}, // 0.995 lies just below the half
        {0.996, "壹元整"},
        {1000000000000, "壹元整"},
        {1100000000000, "壹壹仟亿元整"},
        {-0.0, "元整"},
    };
    for (const auto &[amount, text] : cases)
        QTest::addRow("%.3f %s", amount, text) << amount << QString::fromUtf8(text);
}

void CapitalsTest::capitals()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(AmountToCapitals(amount), text);
}

QTEST_APPLESS_MAIN(CapitalsTest)
#include "tst_capitals.moc"
