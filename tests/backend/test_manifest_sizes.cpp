// The file sizes a manifest declares: only whole numbers of bytes that a
// 64-bit count holds, adding up to one that still does.
#include "models/manifest.h"

#include <QTest>

#include <limits>

using namespace orvy::backend;

namespace {

// A manifest with one file per size, written as the JSON text given.
QByteArray manifestWithSizes(const QList<QByteArray> &sizes)
{
    QByteArray files;
    for (int i = 0; i < sizes.size(); ++i) {
        if (i > 0)
            files += ',';
        files += R"({"path":"f)" + QByteArray::number(i) + R"(.bin","size":)" + sizes.at(i)
            + R"(,"sha256":")" + QByteArray(64, 'a') + R"("})";
    }
    return R"({"id":"m","entry":"f0.bin","files":[)" + files + "]}";
}

constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

} // namespace

class TestManifestSizes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void remoteSizes_data()
    {
        QTest::addColumn<QList<QByteArray>>("sizes");
        QTest::addColumn<qint64>("total"); // -1: refused
        QTest::addColumn<QString>("errorNames"); // a part of the refusal

        using Sizes = QList<QByteArray>;
        const QString badSize = QStringLiteral("has no valid size");
        const QString badTotal = QStringLiteral("add up to more than");
        QTest::newRow("zero") << Sizes { "0" } << qint64(0) << QString();
        QTest::newRow("whole") << Sizes { "3" } << qint64(3) << QString();
        QTest::newRow("whole, written with a point") << Sizes { "3.0" } << qint64(3) << QString();
        QTest::newRow("the largest count")
            << Sizes { "9223372036854775807" } << kLargest << QString();
        QTest::newRow("two that just fit")
            << Sizes { "4611686018427387904", "4611686018427387903" } << kLargest << QString();
        QTest::newRow("fraction") << Sizes { "1.5" } << qint64(-1) << badSize;
        QTest::newRow("negative") << Sizes { "-1" } << qint64(-1) << badSize;
        QTest::newRow("3e22") << Sizes { "3e22" } << qint64(-1) << badSize;
        QTest::newRow("2^63") << Sizes { "9223372036854775808" } << qint64(-1) << badSize;
        QTest::newRow("-2^63") << Sizes { "-9223372036854775808" } << qint64(-1) << badSize;
        QTest::newRow("1e300") << Sizes { "1e300" } << qint64(-1) << badSize;
        QTest::newRow("text") << Sizes { R"("12")" } << qint64(-1) << badSize;
        QTest::newRow("null") << Sizes { "null" } << qint64(-1) << badSize;
        QTest::newRow("two of 2^62")
            << Sizes { "4611686018427387904", "4611686018427387904" } << qint64(-1) << badTotal;
        QTest::newRow("the largest and one more byte")
            << Sizes { "9223372036854775807", "1" } << qint64(-1) << badTotal;
    }
    void remoteSizes()
    {
        QFETCH(QList<QByteArray>, sizes);
        QFETCH(qint64, total);
        QFETCH(QString, errorNames);
        QString error;
        const std::optional<Manifest> manifest
            = Manifest::parse(manifestWithSizes(sizes), Manifest::Strictness::Remote, &error);
        if (total < 0) {
            QVERIFY(!manifest);
            QVERIFY2(error.contains(errorNames), qPrintable(error));
            return;
        }
        QVERIFY2(manifest, qPrintable(error));
        QCOMPARE(manifest->totalSize(), total);
    }

    // A folder dropped in by hand is measured on disk, so a size it states
    // wrongly makes it no less of a model: the size counts as unknown.
    void installedSizeOutOfRangeCountsAsUnknown()
    {
        const std::optional<Manifest> manifest = Manifest::parse(
            manifestWithSizes({ "3e22", "-5", "7" }), Manifest::Strictness::Installed, nullptr);
        QVERIFY(manifest);
        QCOMPARE(manifest->files.size(), 3);
        QCOMPARE(manifest->files.at(0).size, qint64(0));
        QCOMPARE(manifest->files.at(1).size, qint64(0));
        QCOMPARE(manifest->totalSize(), qint64(7));
    }

    // An installed list may add up past the largest count; the total stops
    // there instead of wrapping round to a negative size.
    void totalNeverWrapsRound()
    {
        const std::optional<Manifest> manifest
            = Manifest::parse(manifestWithSizes({ "4611686018427387904", "4611686018427387904" }),
                              Manifest::Strictness::Installed, nullptr);
        QVERIFY(manifest);
        QCOMPARE(manifest->totalSize(), kLargest);
    }
};

QTEST_GUILESS_MAIN(TestManifestSizes)
#include "test_manifest_sizes.moc"
