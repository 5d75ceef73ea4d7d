/*
 * Runs the library load on a worker while the caller keeps its event loop turning, and joins that
 * worker before using its results.
 */
#include "app_library_loader.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace orvy {

AppLibraryLoader::AppLibraryLoader(const QString &path)
    : m_library(path)
{
    m_worker = std::thread([this] {
        m_ok = m_library.load();
        m_loaded = true;
        // Wakes the waiting event loop; any event would do.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
}

AppLibraryLoader::~AppLibraryLoader()
{
    if (m_worker.joinable())
        m_worker.join();
}

OrvyAppStartFn AppLibraryLoader::waitForEntry(QString *error)
{
    while (!m_loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Works once per object, since a joined thread cannot be joined again. After it `m_ok` and the
    // library are used by this thread alone.
    m_worker.join();
    auto entry = m_ok ? reinterpret_cast<OrvyAppStartFn>(m_library.resolve(ORVY_APP_ENTRY_SYMBOL))
                      : nullptr;
    if (!entry)
        *error = m_library.errorString();
    return entry;
}

} // namespace orvy
