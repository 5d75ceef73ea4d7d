#pragma once

#include "host_api/app_entry.h"

#include <QLibrary>
#include <QString>

#include <atomic>
#include <thread>

namespace orvy {

// Loads the interface library on a worker thread from the moment it is made,
// so the window can come up meanwhile: the library and what it links are many
// megabytes to map and relocate, and the window's first frame must not wait
// for them. Nothing of Qt's object world is touched on the worker; the entry
// point is resolved on the thread that waits.
class AppLibraryLoader
{
public:
    explicit AppLibraryLoader(const QString &path);
    ~AppLibraryLoader();
    AppLibraryLoader(const AppLibraryLoader &) = delete;
    AppLibraryLoader &operator=(const AppLibraryLoader &) = delete;

    // Handles the application's events (the window paints) until the library
    // is in, then returns its entry point, or null with `error` set.
    OrvyAppStartFn waitForEntry(QString *error);

private:
    QLibrary m_library;
    std::atomic<bool> m_loaded { false };
    bool m_ok = false;
    std::thread m_worker;
};

} // namespace orvy
