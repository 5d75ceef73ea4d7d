/*
 * Puts off the cost of the browser engine until a view is wanted. The factory starts with just a
 * path; calling it resolves the entry symbol, which loads the library, and then runs that function
 * to build the view. Copies of one factory share the library handle and the resolved function.
 */
#include "web_engine_plugin_loader.h"

#include "common/install_layout.h"
#include "common/webengine_accessibility.h"
#include "common/webengine_sandbox.h"

#include "web_engine_plugin_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

#include <unistd.h>

namespace orvy {

namespace {

// Shared by every copy of one factory: the library is loaded once.
struct PluginLibrary
{
    explicit PluginLibrary(const QString &path)
        : library(path)
    {
    }

    OrvyCreateWebEngineViewFn resolve()
    {
        // Only success is remembered: after a failure the pointer stays null, so the next call
        // resolves and warns again.
        if (!create) {
            create = reinterpret_cast<OrvyCreateWebEngineViewFn>(
                library.resolve(ORVY_WEB_ENGINE_ENTRY_SYMBOL));
            if (!create)
                qWarning("cannot load the web view plug-in: %s", qPrintable(library.errorString()));
        }
        return create;
    }

    // Destroying a QLibrary does not unload it, so views may outlive the factory.
    QLibrary library;
    OrvyCreateWebEngineViewFn create = nullptr;
};

} // namespace

void WebEnginePluginLoader::prepareEnvironment()
{
    relaxWebEngineSandboxForRoot();
    exposeWebPagesToScreenReaders();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString WebEnginePluginLoader::defaultLibraryPath()
{
    return QDir(InstallLayout::ofRunningProgram().libraryFolder())
        .filePath(QStringLiteral("liborvy_webengine_plugin.so"));
}

OrvyWebViewFactory WebEnginePluginLoader::lazyFactory(QString libraryPath)
{
    auto plugin = std::make_shared<PluginLibrary>(libraryPath);
    return [plugin](QWidget *parent) -> std::unique_ptr<OrvyWebView> {
        const OrvyCreateWebEngineViewFn create = plugin->resolve();
        // The entry function hands over a raw owning pointer, wrapped here at once.
        return create ? std::unique_ptr<OrvyWebView>(create(parent)) : nullptr;
    };
}

} // namespace orvy
