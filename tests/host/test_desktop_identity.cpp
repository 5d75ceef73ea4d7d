#include "desktop_identity.h"

#include <QApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace orvy;

// The launcher's icon really draws (Qt's SVG support is a run-time plug-in, so
// a missing package shows only as a blank icon), an installed theme copy wins
// over the built-in one, and the application carries the id and the icon.
class TestDesktopIdentity : public QObject
{
    Q_OBJECT

    struct Coverage
    {
        int opaque = 0;
        int colours = 0;
        bool cornersClear = false;
    };

    static Coverage coverage(const QImage &image)
    {
        Coverage result;
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) < 200)
                    continue;
                ++result.opaque;
                // Coarse buckets: anti-aliased edges would count every shade.
                colours.insert(qRgb(qRed(pixel) & 0xC0, qGreen(pixel) & 0xC0, qBlue(pixel) & 0xC0));
            }
        }
        result.colours = int(colours.size());
        const int last = image.width() - 1;
        result.cornersClear
            = qAlpha(image.pixel(0, 0)) == 0 && qAlpha(image.pixel(last, last)) == 0;
        return result;
    }

    static QImage render(const QIcon &icon, int size)
    {
        return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // A theme folder holding a hicolor theme with one icon under the id: a
    // plain red square, easy to tell from the built-in drawing.
    static void writeTheme(const QString &root)
    {
        const QString apps = root + "/hicolor/scalable/apps";
        QVERIFY(QDir().mkpath(apps));
        QFile index(root + "/hicolor/index.theme");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                    "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        index.close();
        QFile svg(apps + "/" + DesktopIdentity::applicationId() + ".svg");
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' version='1.1' width='64' height='64'>"
                  "<rect width='64' height='64' fill='#FF0000'/></svg>");
    }

    static void useThemes(const QStringList &paths)
    {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }

private Q_SLOTS:
    void svgSupportIsInstalled()
    {
        QVERIFY2(QImageReader::supportedImageFormats().contains("svg"),
                 "Qt's SVG image plug-in is missing (Debian: libqt6svg6)");
        QImageReader reader(DesktopIdentity::embeddedIconPath());
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    }

    void embeddedIconDraws_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("menu, 16 px") << 16;
        QTest::newRow("panel, 24 px") << 24;
        QTest::newRow("task switcher, 64 px") << 64;
        QTest::newRow("software centre, 128 px") << 128;
    }
    void embeddedIconDraws()
    {
        QFETCH(int, size);
        const QIcon icon(DesktopIdentity::embeddedIconPath());
        QVERIFY(!icon.isNull());
        const QImage image = render(icon, size);
        QCOMPARE(image.size(), QSize(size, size));
        const Coverage drawn = coverage(image);
        // The tile fills most of the square; the globe, its land and the orbit
        // show as colours of their own even at the smallest size.
        QVERIFY2(drawn.opaque > size * size / 2, qPrintable(QString::number(drawn.opaque)));
        QVERIFY2(drawn.colours >= 4, qPrintable(QString::number(drawn.colours)));
        QVERIFY(drawn.cornersClear);
    }

    void themeCopyWinsOverTheBuiltInOne_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed in the theme") << true;
        QTest::newRow("not installed") << false;
    }
    void themeCopyWinsOverTheBuiltInOne()
    {
        QFETCH(bool, installed);
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        if (installed)
            writeTheme(themes.path());
        useThemes({ themes.path() });

        const QImage image = render(DesktopIdentity::icon(), 32);
        if (installed) {
            QCOMPARE(image.pixel(16, 16), qRgb(255, 0, 0));
        } else {
            QCOMPARE(image, render(QIcon(DesktopIdentity::embeddedIconPath()), 32));
        }
    }

    void applicationCarriesTheIdAndIcon()
    {
        QTemporaryDir noThemes;
        useThemes({ noThemes.path() });
        DesktopIdentity::apply();
        QCOMPARE(QGuiApplication::desktopFileName(), DesktopIdentity::applicationId());
        QWidget window;
        QVERIFY(!window.windowIcon().isNull());
        QCOMPARE(render(window.windowIcon(), 32),
                 render(QIcon(DesktopIdentity::embeddedIconPath()), 32));
    }
};

QTEST_MAIN(TestDesktopIdentity)
#include "test_desktop_identity.moc"
