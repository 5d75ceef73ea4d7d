// The gallery program as a developer runs it: it renders itself to a picture
// in either theme and refuses bad options with a clear message.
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

private Q_SLOTS:
    void rendersScreenshot_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QRgb>("background");
        QTest::newRow("dark") << QStringList { QStringLiteral("--dark") } << QRgb(0xFF080B12);
        QTest::newRow("light, violet")
            << QStringList { QStringLiteral("--light"), QStringLiteral("--accent"),
                             QStringLiteral("#7C6CFF") }
            << QRgb(0xFFF3F6FB);
    }

    void rendersScreenshot()
    {
        QFETCH(QStringList, options);
        QFETCH(QRgb, background);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("gallery.png"));
        QProcess *process
            = run(this,
                  options
                      + QStringList { QStringLiteral("--width"), QStringLiteral("1000"),
                                      QStringLiteral("--screenshot"), file });
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 0);
        const QImage image(file);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), 1000);
        QVERIFY(image.height() > 1000);
        // The page background, at the top-left margin.
        QCOMPARE(image.pixel(4, 4), background);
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
