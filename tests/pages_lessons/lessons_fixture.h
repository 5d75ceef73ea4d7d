#pragma once

// The interface started as the host starts it, on the real backend with the
// sample source, for the lessons page's end-to-end tests.
#include "app/app_root.h"
#include "app/orvy_ui_app.h"
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/plugin_registry.h"
#include "shell/shell_page.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace orvy::OrvyTest {

// The sample source as the build lays it out beside the programs.
inline QJsonObject samplesSettings()
{
    const QString samples = QCoreApplication::applicationDirPath() + QStringLiteral("/samples");
    return QJsonObject {
        { "sources",
          QJsonArray { QJsonObject { { "id", "samples" },
                                     { "url", QUrl::fromLocalFile(samples).toString() } } } },
        { "language", "en" }
    };
}

struct StartedApp
{
    StartedApp(int initialPage, const QString &initialLesson = {})
    {
        window.resize(1280, 860);
        window.show();
        context.window = &window;
        context.windowChannel = &channel;
        context.plugins = &plugins;
        context.initialPage = initialPage;
        context.initialLesson = initialLesson;
        app = std::make_unique<OrvyUiApp>(context);
    }
    ShellPage *shell() const { return qobject_cast<ShellPage *>(app->root()->shell()); }
    template<typename Page> Page *page() const
    {
        return shell() ? qobject_cast<Page *>(shell()->currentPage()) : nullptr;
    }

    QWidget window;
    OrvyMethodChannel channel { QStringLiteral("orvy/window") };
    OrvyPluginRegistry plugins;
    OrvyHostContext context;
    std::unique_ptr<OrvyUiApp> app;
};

// The backend on a temporary home with the sample source, and the interface's
// view of where it is.
struct LessonsBackend
{
    LessonsBackend()
    {
        OrvyApi::resetProcessState();
        I18n::setLanguage(QStringLiteral("en"));
        OrvyPalette::setMode(OrvyThemeMode::Light);
        backend.writeSettings(samplesSettings());
    }
    bool start()
    {
        if (!backend.start())
            return false;
        home = std::make_unique<ScopedEnv>("ORVY_UI_HOME", backend.home().toUtf8());
        return true;
    }
    // Makes a lesson through the backend, as another launcher would.
    QString addLesson(const QJsonObject &lesson)
    {
        return backend.post(QStringLiteral("/api/lessons"), lesson)
            .json[QStringLiteral("id")]
            .toString();
    }

    // Puts a model in the home as installed: its manifest and a plain page.
    void installModel(const QString &id, const QString &name) const
    {
        const QString folder = backend.dataRoot() + QStringLiteral("/model/") + id;
        QDir().mkpath(folder);
        QFile manifest(folder + u'/' + id + QStringLiteral(".json"));
        if (manifest.open(QIODevice::WriteOnly))
            manifest.write(QJsonDocument(QJsonObject { { "id", id },
                                                       { "name", name },
                                                       { "nameEn", name },
                                                       { "version", "1.0.0" },
                                                       { "entry", "index.html" } })
                               .toJson());
        QFile page(folder + QStringLiteral("/index.html"));
        if (page.open(QIODevice::WriteOnly))
            page.write("<!doctype html><title>model</title><body style=\"background:#246\">");
    }

    BackendProcess backend;
    ScopedEnv noBaseUrl { "ORVY_UI_BASE_URL", std::nullopt };
    ScopedEnv noPort { "ORVY_UI_PORT", std::nullopt };
    ScopedEnv noToken { "ORVY_UI_TOKEN", std::nullopt };
    std::unique_ptr<ScopedEnv> home;
};

} // namespace orvy::OrvyTest
