// The widget-free rules behind the library's drawing: the grid's columns, the
// fallback letter and the width covers are decoded at.
#include "core/pages/card_grid_metrics.h"
#include "core/pages/model_cover_rules.h"

#include <QtTest>

using namespace orvy;

// Checks the column rule and the initial rule as plain functions of their input, with no widget
// built. Qt Test runs each _data slot first, then calls the slot of the same name once per row,
// and QFETCH picks the values up by column name and exact type. The values in a row must therefore
// follow the order of the addColumn calls.
class TestPageRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");

        // Zero width still gives one column, so the overflow check below asks for left(0) and not
        // left(-1).
        QTest::newRow("nothing") << 0 << 1 << 0;
        QTest::newRow("narrow") << 300 << 1 << 300;
        QTest::newRow("639") << 639 << 1 << 639;
        // The rows pair the last width of one column count with the first of the next. Here 640
        // less one 16-pixel gap leaves 624, or 312 a card; at 960, 928 over three cards rounds
        // down to 309.
        QTest::newRow("640") << 640 << 2 << 312;
        QTest::newRow("959") << 959 << 2 << 471;
        QTest::newRow("960") << 960 << 3 << 309;
        QTest::newRow("1279") << 1279 << 3 << 415;
        QTest::newRow("1280") << 1280 << 4 << 308;
        QTest::newRow("very wide") << 3000 << 4 << 738;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        const CardGridMetrics metrics = CardGridMetrics::forWidth(width);
        QCOMPARE(metrics.columns, columns);
        QCOMPARE(metrics.cardWidth, cardWidth);
        // Cards and gaps never overflow the width.
        QVERIFY(metrics.left(columns - 1) + metrics.cardWidth <= std::max(width, 0));
    }

    void initial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");

        QTest::newRow("latin") << "Earth rotation"
                               << "E";
        QTest::newRow("chinese") << "四季变化"
                                 << "四";
        QTest::newRow("empty") << ""
                               << "◎";
        // One visible character may span several UTF-16 units: this one is a letter plus a
        // combining mark, so taking the first QChar would drop the accent.
        QTest::newRow("combining accent")
            << QString::fromUtf8("e\u0301toile") << QString::fromUtf8("e\u0301");
        QTest::newRow("emoji") << QString::fromUtf8("🌍 Earth") << QString::fromUtf8("🌍");
        // Two emoji held together by a zero-width joiner, so stopping at the first code point
        // would show a different picture.
        QTest::newRow("emoji sequence")
            << QString::fromUtf8("👩‍🚀 Space") << QString::fromUtf8("👩‍🚀");
        QTest::newRow("flag") << QString::fromUtf8("🇨🇳 地理") << QString::fromUtf8("🇨🇳");
    }
    void initial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(modelInitial(name), initial);
    }
};

QTEST_GUILESS_MAIN(TestPageRules)
#include "test_page_rules.moc"
