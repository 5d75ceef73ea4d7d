// The gallery program as a developer runs it: it renders itself to a picture
// in either theme, with the accent asked for and with its dialog open, and
// refuses bad options with a clear message.
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestGallery : public QObject
{
    Q_OBJECT

    static QString program()
    {
        return qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-gallery");
    }

    static QProcess *run(QObject *parent, const QStringList &arguments)
    {
        auto *process = new QProcess(parent);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->start(program(), arguments);
        return process;
    }

    // How many pixels of each colour (without alpha) the picture has.
    static QHash<QRgb, int> colourAreas(const QImage &image)
    {
        QHash<QRgb, int> areas;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                ++areas[line[x] & 0xFFFFFF];
        }
        return areas;
    }

private Q_SLOTS:
    // Each picture is checked for the colours its theme draws with, each over
    // an area (the page and cards, the filled button and the switch in the
    // primary colour, the danger button in the danger colour, the selected
    // segment and pills in the soft accent, the notice chip, the sun of the
    // loaded sample picture) and for colours it
    // must not show (the other theme's page and cards; under the dialog's
    // scrim, the bare page). Worked out from the token table by hand.
    void rendersScreenshot_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QRgb>("corner");
        QTest::addColumn<QList<QRgb>>("drawn");
        QTest::addColumn<QList<QRgb>>("absent");
        const QRgb sun = 0xFFE7A3;
        QTest::newRow("dark") << QStringList { QStringLiteral("--dark") } << QRgb(0x080B12)
                              << QList<QRgb> { 0x080B12, 0x131B28, 0x8FB6FF, 0xF08A8A,
                                               0x26334A, 0x1D2739, sun }
                              << QList<QRgb> { 0xF3F6FB, 0x2A10FF };
        QTest::newRow("light, violet")
            << QStringList { QStringLiteral("--light"), QStringLiteral("--accent"),
                             QStringLiteral("#7C6CFF") }
            << QRgb(0xF3F6FB)
            << QList<QRgb> { 0xF3F6FB, 0xFFFFFF, 0x2A10FF, 0xB3261E, 0xEFEDFF, 0x0E1522, sun }
            << QList<QRgb> { 0x080B12, 0x131B28, 0x26334A };
        // The scrim darkens everything but the dialog: its surface card and
        // its filled button keep their colours.
        QTest::newRow("dark, dialog")
            << QStringList { QStringLiteral("--dark"), QStringLiteral("--dialog") }
            << QRgb(0x030507) << QList<QRgb> { 0x131B28, 0x8FB6FF }
            << QList<QRgb> { 0x080B12, sun };
    }

    void rendersScreenshot()
    {
        QFETCH(QStringList, options);
        QFETCH(QRgb, corner);
        QFETCH(QList<QRgb>, drawn);
        QFETCH(QList<QRgb>, absent);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("gallery.png"));
        QProcess *process
            = run(this,
                  options
                      + QStringList { QStringLiteral("--width"), QStringLiteral("1000"),
                                      QStringLiteral("--screenshot"), file });
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 0);
        const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), 1000);
        QCOMPARE(image.pixel(4, 4) & 0xFFFFFF, corner);

        const QHash<QRgb, int> areas = colourAreas(image);
        // A few hundred pixels: more than text edges or a stray swatch give.
        constexpr int kArea = 400;
        for (const QRgb colour : drawn) {
            const int area = areas.value(colour);
            QVERIFY2(area >= kArea,
                     qPrintable(QStringLiteral("#%1 covers %2 pixels")
                                    .arg(colour, 6, 16, QLatin1Char('0'))
                                    .arg(area)));
        }
        for (const QRgb colour : absent)
            QVERIFY2(
                !areas.contains(colour),
                qPrintable(QStringLiteral("#%1 is drawn").arg(colour, 6, 16, QLatin1Char('0'))));
    }

    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad accent")
            << QStringList { QStringLiteral("--accent"), QStringLiteral("#GG0000") }
            << QStringLiteral("--accent");
        QTest::newRow("both themes")
            << QStringList { QStringLiteral("--dark"), QStringLiteral("--light") }
            << QStringLiteral("--dark and --light");
        QTest::newRow("bad width")
            << QStringList { QStringLiteral("--width"), QStringLiteral("wide") }
            << QStringLiteral("--width");
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QProcess *process = run(this, options);
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 2);
        QVERIFY2(QString::fromUtf8(process->readAllStandardError()).contains(message),
                 qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestGallery)
#include "test_gallery.moc"
