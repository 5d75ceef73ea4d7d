#include "core/i18n.h"
#include "fake_web_view.h"
#include "host_api/plugin_registry.h"
#include "pages/courseware/courseware_page.h"
#include "pages/courseware/courseware_progress_line.h"
#include "support/scoped_env.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_text.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QtTest>

#include <optional>

using namespace orvy;

// The courseware page with a fake web view: start, progress, failures, the
// toolbar, and the stop that deletes the copy.
class TestCoursewarePage : public QObject
{
    Q_OBJECT

    OrvyPluginRegistry m_plugins;
    QPointer<FakeWebView> m_lastView;
    int m_viewsMade = 0;

    static QWidget *shown(CoursewarePage &page)
    {
        return page.findChild<QStackedWidget *>()->currentWidget();
    }
    static QAbstractButton *button(CoursewarePage &page, const char *name)
    {
        return page.findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    FakeWebView *startedView(CoursewarePage &page)
    {
        if (!QTest::qWaitFor([&] { return page.webView() != nullptr || page.error(); }, 20000))
            return nullptr;
        return qobject_cast<FakeWebView *>(page.webView());
    }

    static QStringList filesUnder(const QString &root)
    {
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    void useFakeViews()
    {
        m_plugins.registerWebViewFactory([this](QWidget *parent) {
            auto view = std::make_unique<FakeWebView>(parent);
            m_lastView = view.get();
            ++m_viewsMade;
            return std::unique_ptr<OrvyWebView>(std::move(view));
        });
    }

    // Copies go to a folder of this run's own, so other programs making
    // copies at the same time cannot be mistaken for ours.
    QTemporaryDir m_temporary;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temporary.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
        QCOMPARE(QDir::tempPath(), m_temporary.path());
    }

    void init() { useFakeViews(); }

    void startsWithSpinnerThenLoadsTheStartPage()
    {
        CoursewarePage page(&m_plugins);
        page.resize(800, 600);
        page.show();
        QCOMPARE(shown(page)->objectName(), "coursewareSpinner");
        QVERIFY(!page.port());

        FakeWebView *view = startedView(page);
        QVERIFY2(view, qPrintable(page.error().value_or("no view")));
        QCOMPARE(shown(page)->objectName(), "coursewareWebHost");
        const quint16 port = *page.port();
        const QUrl start(QStringLiteral("http://127.0.0.1:%1/index.html").arg(port));
        QCOMPARE(view->loads, QList<QUrl> { start });
        QCOMPARE(view->settings.allowedOrigins,
                 QStringList { QStringLiteral("http://127.0.0.1:%1").arg(port) });
        QVERIFY(view->settings.javaScriptEnabled);
        QVERIFY(!view->settings.mediaPlaybackRequiresUserGesture);
        QVERIFY(view->settings.allowsInlineMediaPlayback);
        QVERIFY(view->settings.allowsFullscreen);
        QVERIFY(!view->settings.supportZoom);
        QVERIFY(view->settings.cacheEnabled);
        QVERIFY(!view->settings.supportMultipleWindows);
        QVERIFY(view->widget()->isVisible());

        // The copy holds exactly the carried course, in a fresh folder.
        QVERIFY(QFileInfo(page.rootDir()).fileName().startsWith("orvy-courseware-"));
        QCOMPARE(filesUnder(page.rootDir()), filesUnder(":/courseware"));

        // The page's server answers the start URL with the copy's start page.
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(start));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QFile index(page.rootDir() + "/index.html");
        if (index.open(QIODevice::ReadOnly)) {
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(reply->readAll(), index.readAll());
        } else {
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        }
        delete reply;
    }

    // The course reads its language from the reader's preferred languages,
    // which follow the interface's, while the start address stays as it is;
    // and the course's page colour shows until the view has painted.
    void theCourseFollowsTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Chinese") << "zh-CN";
    }
    void theCourseFollowsTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        I18n::setLanguage(language);
        CoursewarePage page(&m_plugins);
        page.show();
        FakeWebView *view = startedView(page);
        I18n::setLanguage(QStringLiteral("zh-CN"));
        QVERIFY(view);
        QCOMPARE(view->settings.acceptLanguage, language);
        QCOMPARE(view->loads, QList<QUrl> { page.startUrl() });
        QVERIFY(page.startUrl().query().isEmpty());
        QCOMPARE(view->settings.backgroundColor, QStringLiteral("#eaf0f7"));
        auto *host = page.findChild<QWidget *>("coursewareWebHost");
        QVERIFY(host->autoFillBackground());
        QCOMPARE(host->palette().color(QPalette::Window), QColor(0xEA, 0xF0, 0xF7));
    }

    void progressBarFollowsTheView()
    {
        CoursewarePage page(&m_plugins);
        page.resize(800, 600);
        page.show();
        FakeWebView *view = startedView(page);
        QVERIFY(view);
        auto *bar = page.findChild<CoursewareProgressLine *>();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0.0);
        QCOMPARE(bar->height(), 2);
        QCOMPARE(bar->width(), page.findChild<QWidget *>("coursewareWebHost")->width());

        Q_EMIT view->loadProgress(35);
        QCOMPARE(page.loadProgress(), 0.35);
        QCOMPARE(bar->value(), 0.35);
        QVERIFY(bar->isVisible());
        Q_EMIT view->loadProgress(100); // left to the load-stopped report
        QCOMPARE(bar->value(), 0.35);
        QVERIFY(bar->isVisible());
        Q_EMIT view->loadFinished(view->url());
        QCOMPARE(page.loadProgress(), 1.0);
        QVERIFY(!bar->isVisible());
        // A later navigation drives the bar again.
        Q_EMIT view->loadProgress(10);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0.1);
    }

    void toolbarReloadsAndAsksForFullScreen()
    {
        CoursewarePage page(&m_plugins);
        page.show();
        auto *title = page.findChild<OrvyText *>("coursewareTitle");
        QCOMPARE(title->text(), QStringLiteral("等高线地形 · 五大典型地貌判读"));
        QCOMPARE(title->look().size, 15);
        QCOMPARE(title->look().weight, int(QFont::Bold));
        QCOMPARE(page.findChild<OrvyIconLabel *>("coursewareIcon")->name(), "terrain");
        QAbstractButton *refresh = button(page, "coursewareRefresh");
        QAbstractButton *fullScreen = button(page, "coursewareFullScreen");
        QCOMPARE(refresh->toolTip(), QStringLiteral("刷新"));
        QCOMPARE(fullScreen->toolTip(), QStringLiteral("全屏"));

        // Before the view exists both buttons do nothing (click() handles no
        // other event, so the start cannot come back in between).
        const int viewsBefore = m_viewsMade;
        QVERIFY(!page.webView());
        refresh->click();
        fullScreen->click();
        QVERIFY(!page.webView());
        QCOMPARE(m_viewsMade, viewsBefore);

        FakeWebView *view = startedView(page);
        QVERIFY(view);
        QVERIFY(view->scripts.isEmpty());
        QCOMPARE(view->loads.size(), 1);
        QTest::mouseClick(fullScreen, Qt::LeftButton);
        QCOMPARE(view->scripts, QStringList { "document.documentElement.requestFullscreen?.();" });
        QCOMPARE(view->fullScreenScreen(), QString()); // the screen the page is on
        // The full-screen control says what it does in words, not a bare symbol.
        QCOMPARE(qobject_cast<QPushButton *>(fullScreen)->text(), T("course.fullScreen"));

        // Present: the same request, on the screen a presentation goes to
        // (offscreen there is one).
        QAbstractButton *present = button(page, "coursewarePresent");
        QCOMPARE(qobject_cast<QPushButton *>(present)->text(), T("course.present"));
        QTest::mouseClick(present, Qt::LeftButton);
        QCOMPARE(view->scripts.size(), 2);
        QCOMPARE(view->scripts.last(), "document.documentElement.requestFullscreen?.();");
        QCOMPARE(view->fullScreenScreen(), QGuiApplication::primaryScreen()->name());
        view->scripts.removeLast();
        // Refresh is a fresh visit of the start page, not a reload of wherever
        // the course has got to.
        Q_EMIT view->loadFinished(QUrl(page.startUrl().resolved(QUrl("lesson/ridge.html"))));
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(view->loads, (QList<QUrl> { page.startUrl(), page.startUrl() }));
    }

    void loadErrorReplacesTheView()
    {
        CoursewarePage page(&m_plugins);
        page.show();
        FakeWebView *view = startedView(page);
        QVERIFY(view);
        Q_EMIT view->loadFailed("ConnectionError net::ERR_CONNECTION_REFUSED");
        QCOMPARE(shown(page)->objectName(), "coursewareFailureBox");
        auto *failure = page.findChild<OrvyText *>("coursewareFailure");
        QCOMPARE(failure->text(),
                 QStringLiteral("课件加载失败：ConnectionError net::ERR_CONNECTION_REFUSED"));
        // Nothing brings the view back, not refresh, not a later success.
        QTest::mouseClick(button(page, "coursewareRefresh"), Qt::LeftButton);
        Q_EMIT view->loadFinished(page.startUrl());
        Q_EMIT view->loadFailed("Other second failure");
        QCOMPARE(shown(page)->objectName(), "coursewareFailureBox");
        QCOMPARE(failure->text(),
                 QStringLiteral("课件加载失败：ConnectionError net::ERR_CONNECTION_REFUSED"));
    }

    void startFailureIsShown_data()
    {
        QTest::addColumn<QString>("tmpdir");
        QTest::addColumn<bool>("withPlugin");
        QTest::addColumn<QString>("says");
        QTest::newRow("copy fails")
            << "/proc" << true << "课件加载失败：cannot create a temporary folder";
        QTest::newRow("no web view")
            << "" << false << "课件加载失败：no embedded web view is available";
    }
    void startFailureIsShown()
    {
        QFETCH(QString, tmpdir);
        QFETCH(bool, withPlugin);
        QFETCH(QString, says);
        std::optional<OrvyTest::ScopedEnv> tmpdirEnv;
        if (!tmpdir.isEmpty())
            tmpdirEnv.emplace("TMPDIR", tmpdir.toUtf8());
        if (!withPlugin)
            m_plugins.registerWebViewFactory({});

        CoursewarePage page(&m_plugins);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.error().has_value(), 20000);
        QCOMPARE(shown(page)->objectName(), "coursewareFailureBox");
        const QString text = page.findChild<OrvyText *>("coursewareFailure")->text();
        QVERIFY2(text.startsWith(says), qPrintable(text));
        QVERIFY(!page.webView());
    }

    void closingStopsTheServerAndDeletesTheCopy()
    {
        auto page = std::make_unique<CoursewarePage>(&m_plugins);
        QVERIFY(startedView(*page));
        const QString copy = page->rootDir();
        const quint16 port = *page->port();
        QVERIFY(QFileInfo(copy).isDir());
        page.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(copy), 20000);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!socket.waitForConnected(5000));
    }

    void closingWhileStartingLeavesNothingBehind()
    {
        const QString temporary = QDir::tempPath();
        const auto copies
            = [&] { return QDir(temporary).entryList({ "orvy-courseware-*" }, QDir::Dirs); };
        QThreadPool::globalInstance()->waitForDone(); // earlier pages' stops
        const QStringList before = copies();
        {
            CoursewarePage page(&m_plugins);
            // Let the start begin (it is queued), then close the page before
            // the start has come back.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
        // The copy is made on a worker; with no event handled here yet, the
        // start cannot have come back to the (gone) page.
        QThreadPool::globalInstance()->waitForDone();
        const auto isNew = [&](const QString &name) { return !before.contains(name); };
        const QStringList made = copies();
        QCOMPARE(std::count_if(made.begin(), made.end(), isNew), 1);
        const auto noNewCopy = [&] {
            const QStringList now = copies();
            return std::none_of(now.begin(), now.end(), isNew);
        };
        QTRY_VERIFY_WITH_TIMEOUT(noNewCopy(), 20000);
    }

    void eachPageHasItsOwnServerAndCopy()
    {
        CoursewarePage first(&m_plugins);
        CoursewarePage second(&m_plugins);
        QVERIFY(startedView(first));
        QVERIFY(startedView(second));
        QVERIFY(*first.port() != *second.port());
        QVERIFY(first.rootDir() != second.rootDir());
    }
};

QTEST_MAIN(TestCoursewarePage)
#include "test_courseware_page.moc"
