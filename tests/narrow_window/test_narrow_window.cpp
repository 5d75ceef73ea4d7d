/*
 * Lays out the home page's card and a download row at small widths and checks that their texts
 * keep the room they ask for. The measure is the same throughout: a text is whole when its widget
 * is at least as wide as its size hint. The card is also tried wide, to show that its figures move
 * between two places and are not simply stacked at all times.
 */
#include "core/api/records.h"
#include "pages/download/remote_model_row.h"
#include "pages/home/hero_card.h"
#include "support/process_state.h"
#include "theme/apply_theme.h"
#include "widgets/components/orvy_metric.h"
#include "widgets/components/orvy_text.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace orvy;

// At the window's narrowest (960 logical pixels, so about 620 for a page
// beside the sidebar) rows and cards reflow instead of cutting texts short.
class TestNarrowWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before every data row, so state left by one row can't affect the next. The theme is
        // applied after the reset and before any widget exists, since fonts decide the size hints
        // measured here.
        OrvyTest::resetProcessState();
        applyOrvyTheme(*qApp, OrvyBrightness::Light);
    }

    void heroFiguresMoveBelowTheText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::newRow("narrow window") << 480 << false;
        QTest::newRow("wide window") << 980 << true;
    }
    void heroFiguresMoveBelowTheText()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        HeroCard card;
        card.setFigures({ 3, 1, 5888 });
        card.resize(width, 400);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // The height needed depends on the width, so it is asked for only once the card is shown.
        // The spare 200 pixels leave the width as the only thing in short supply.
        card.resize(width, card.sizeHint().height() + 200);
        QTRY_COMPARE(card.metrics().size(), 3);
        // Every figure's label whole, never cut to an ellipsis.
        for (OrvyMetric *metric : card.metrics())
            QTRY_VERIFY2(metric->width() >= metric->sizeHint().width(),
                         qPrintable(QStringLiteral("%1 < %2")
                                        .arg(metric->width())
                                        .arg(metric->sizeHint().width())));
        // Beside the text the figures start above the buttons; below it, after them.
        const auto figuresFirst = [&card] {
            // Both positions are mapped to the card, as the two widgets may have different
            // parents. True means that the first figure starts higher than the launch button, as
            // expected at 980; at 480 it must be false.
            return card.metrics().first()->mapTo(&card, QPoint(0, 0)).y()
                < card.launchButton()->mapTo(&card, QPoint(0, 0)).y();
        };
        QTRY_COMPARE(figuresFirst(), beside);
    }

    void downloadRowKeepsTheNameWhole()
    {
        RemoteModelInfo model;
        model.id = QStringLiteral("earth-rotation");
        model.name = QStringLiteral("Earth's rotation");
        model.version = QStringLiteral("1.0.0");
        model.sizeText = QStringLiteral("122.4 KB");
        model.description = QStringLiteral("Day and night, and the terminator.");
        model.installed = true;
        RemoteModelRow row(model);
        row.resize(360, 200);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // At 360 pixels the version, size and description compete with the name for room, and the
        // name must not be the one to give way.
        QTRY_VERIFY2(row.nameText()->width() >= row.nameText()->sizeHint().width(),
                     qPrintable(QString::number(row.nameText()->width())));
    }
};

QTEST_MAIN(TestNarrowWindow)
#include "test_narrow_window.moc"
