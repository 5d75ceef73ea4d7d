// The widget-free rules behind the download page's drawing: labels and colours
// of job states, the percentage and bar of a progress block, and which one
// button a job row offers.
#include "core/i18n.h"
#include "core/pages/download_rules.h"

#include <QtTest>

using namespace orvy;

// The macro specialises a Qt template, so both lines stand at global scope with the enum names
// qualified. They let the tables below carry these enums in addColumn and QFETCH.
Q_DECLARE_METATYPE(orvy::JobTone)
Q_DECLARE_METATYPE(orvy::JobAction)

class TestDownloadRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init() before every test function and again before every data row. Several tests
    // end in English, so without this reset the next row would begin in the wrong language.
    void init() { I18n::setLanguage(QStringLiteral("zh-CN")); }

    void stateLabels_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::addColumn<JobTone>("tone");

        QTest::newRow("queued") << "Queued"
                                << "排队中"
                                << "Queued" << JobTone::Accent;
        QTest::newRow("running") << "Running"
                                 << "下载中"
                                 << "Downloading" << JobTone::Accent;
        // Two state words share one label: "Running" and "Downloading" both read 下载中, or
        // "Downloading" in English.
        QTest::newRow("downloading") << "Downloading"
                                     << "下载中"
                                     << "Downloading" << JobTone::Accent;
        QTest::newRow("completed") << "Completed"
                                   << "已完成"
                                   << "Completed" << JobTone::Ok;
        QTest::newRow("failed") << "Failed"
                                << "失败"
                                << "Failed" << JobTone::Danger;
        QTest::newRow("canceled") << "Canceled"
                                  << "已取消"
                                  << "Canceled" << JobTone::Accent;
        // Exact and case-sensitive: anything else is shown as it stands.
        QTest::newRow("lower case") << "completed"
                                    << "completed"
                                    << "completed" << JobTone::Accent;
        // An unknown word comes back unchanged in both languages and takes the Accent tone, so a
        // state this table does not list still shows as readable text.
        QTest::newRow("unknown") << "Verifying"
                                 << "Verifying"
                                 << "Verifying" << JobTone::Accent;
    }
    void stateLabels()
    {
        QFETCH(QString, state);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        QFETCH(JobTone, tone);
        QCOMPARE(jobStateLabel(state), zh);
        // The same state is asked again after the switch, so the label has to be looked up at each
        // call; one remembered from the Chinese pass would fail the next comparison.
        I18n::setLanguage(QStringLiteral("en"));
        QCOMPARE(jobStateLabel(state), en);
        QCOMPARE(jobStateTone(state), tone);
    }

    void progress_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("bar");
        QTest::addColumn<bool>("indeterminate");

        QTest::newRow("0.456") << 0.456 << 46 << 0.456 << false;
        // 0.125 has an exact binary form, so 12.5 is a true half and has to round up to 13. The
        // next row, 12.49, has to go down to 12.
        QTest::newRow("half rounds up") << 0.125 << 13 << 0.125 << false;
        QTest::newRow("just under a half") << 0.1249 << 12 << 0.1249 << false;
        QTest::newRow("one") << 1.0 << 100 << 1.0 << false;
        QTest::newRow("1.7 is full") << 1.7 << 100 << 1.0 << false;
        QTest::newRow("zero") << 0.0 << 0 << 0.0 << true;
        QTest::newRow("below zero") << -0.3 << 0 << 0.0 << true;
        // Indeterminate depends on the progress itself, not on the rounded percentage: 0.001 gives
        // 0 percent, yet it keeps its sliver of bar and is not indeterminate.
        QTest::newRow("a trace") << 0.001 << 0 << 0.001 << false;
        // Each ordered comparison with NaN is false, so a test such as "below or equal to zero"
        // does not catch it. The expected result is the same as for zero.
        QTest::newRow("not a number") << std::nan("") << 0 << 0.0 << true;
    }
    void progress()
    {
        QFETCH(double, progress);
        QFETCH(int, percent);
        QFETCH(double, bar);
        QFETCH(bool, indeterminate);
        QCOMPARE(progressPercent(progress), percent);
        // QCOMPARE compares doubles by relative difference, so an expected 0.0 matches nothing but
        // zero itself. The rows for zero, below zero and NaN therefore need an exact zero.
        QCOMPARE(clampedProgress(progress), bar);
        QCOMPARE(progressIsIndeterminate(progress), indeterminate);
    }

    void rowAction_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("canRetry");
        QTest::addColumn<JobAction>("action");

        QTest::newRow("active") << true << false << JobAction::Cancel;
        // Both flags can be set at once. Cancel comes first, so Retry is offered only after the
        // job has stopped being active.
        QTest::newRow("active wins over retry") << true << true << JobAction::Cancel;
        QTest::newRow("failed, retryable") << false << true << JobAction::Retry;
        QTest::newRow("finished") << false << false << JobAction::Remove;
    }
    void rowAction()
    {
        QFETCH(bool, active);
        QFETCH(bool, canRetry);
        QFETCH(JobAction, action);
        JobInfo job;
        job.isActive = active;
        job.canRetry = canRetry;
        QCOMPARE(jobRowAction(job), action);
    }

    void texts()
    {
        JobInfo job;
        job.name = QStringLiteral("Seasons");
        job.version = QStringLiteral("1.0.0");
        job.statusText = QStringLiteral("下载中");
        QCOMPARE(jobRowTitle(job), QStringLiteral("Seasons v1.0.0"));
        // The progress block falls back to the status; the job row does not.
        QCOMPARE(progressDetail(job), QStringLiteral("下载中"));
        // With no detail and no error the row's detail is empty, although statusText is set. The
        // same job gives 下载中 in the progress block.
        QCOMPARE(jobRowDetail(job), QString());
        job.detailText = QStringLiteral("3.2 MB / 12 MB · 4.1 MB/s");
        QCOMPARE(progressDetail(job), job.detailText);
        QCOMPARE(jobRowDetail(job), job.detailText);
        // A failure stands in for the detail under the bar.
        job.error = QStringLiteral("下载失败：连接被重置");
        QCOMPARE(jobRowDetail(job), *job.error);

        // Without a version the title drops the whole " v1.0.0" part, leaving no stray "v" or
        // trailing space.
        job.version.clear();
        QCOMPARE(jobRowTitle(job), QStringLiteral("Seasons"));
        job.statusText.clear();
        job.detailText.clear();
        QCOMPARE(progressDetail(job), QString());
    }

    void aJobHeldBackByTheLimitSaysSoInWords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("shown");
        // The expected text groups the digits, so 2048 appears as 2,048. After a detail it is
        // joined with " · "; with an empty detail it stands alone, without a leading separator.
        const QString held = QStringLiteral("Held to 2,048 KB/s by your download limit");
        QTest::newRow("after the detail") << "en"
                                          << "3.2 MB / 24.0 MB · 2.0 MB/s"
                                          << "3.2 MB / 24.0 MB · 2.0 MB/s · " + held;
        QTest::newRow("alone before any detail") << "en"
                                                 << "" << held;
        QTest::newRow("in Chinese") << "zh-CN"
                                    << "" << QStringLiteral("受下载限速限制，保持在 2,048 KB/s");
    }
    void aJobHeldBackByTheLimitSaysSoInWords()
    {
        QFETCH(QString, language);
        QFETCH(QString, detail);
        QFETCH(QString, shown);
        I18n::setLanguage(language);
        JobInfo job;
        job.state = QStringLiteral("Downloading");
        job.detailText = detail;
        // Checked before throttled is set: the limit sentence must depend on that flag and not on
        // the Downloading state.
        QCOMPARE(jobRowDetail(job), detail);
        job.throttled = true;
        job.limitKBps = 2048;
        QCOMPARE(jobRowDetail(job), shown);
        // A failure says more than the limit.
        job.error = QStringLiteral("Download failed: connection reset");
        QCOMPARE(jobRowDetail(job), *job.error);
    }

    void anyActive()
    {
        JobInfo done;
        JobInfo running;
        running.isActive = true;
        // An empty list counts as no active job, the same answer as a list of finished ones.
        QVERIFY(!anyJobActive({}));
        QVERIFY(!anyJobActive({ done, done }));
        QVERIFY(anyJobActive({ done, running }));
    }

    void aSignedSourceSaysSoWithItsKeysFingerprint()
    {
        SourceInfo source;
        // A default source is unsigned and yields no text at all, rather than an empty one, so the
        // later checks test for presence before reading the fields.
        QVERIFY(!sourceSignatureText(source));

        source.isSigned = true;
        source.keyFingerprint = QStringLiteral("3f9a 07c2 b115 e8d4");
        auto text = sourceSignatureText(source);
        QVERIFY(text);
        QCOMPARE(text->shown, QStringLiteral("已签名 · 密钥 3f9a 07c2 b115 e8d4"));
        QCOMPARE(text->spoken, QStringLiteral("已签名，密钥指纹 3f9a 07c2 b115 e8d4"));
        // The language stays English from here to the end of the test, which is why the last check
        // expects "Signed" and not the Chinese word.
        I18n::setLanguage(QStringLiteral("en"));
        text = sourceSignatureText(source);
        QCOMPARE(text->shown, QStringLiteral("Signed · key 3f9a 07c2 b115 e8d4"));
        QCOMPARE(text->spoken, QStringLiteral("Signed, key fingerprint 3f9a 07c2 b115 e8d4"));

        // A key the backend could not read still marks the source as signed.
        source.keyFingerprint.clear();
        QCOMPARE(sourceSignatureText(source)->shown, QStringLiteral("Signed"));
    }
};

QTEST_MAIN(TestDownloadRules)
#include "test_download_rules.moc"
