#pragma once

#include <QObject>

namespace orvy::backend {

// Tells whoever waits for the model library to change that it has: a reader
// that holds its reply until then learns of a change at once instead of asking
// again and again. Installs finish on worker threads, so post() may be called
// from any thread; changed() is always emitted on the thread this object lives
// on (the service's).
class LibraryChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void post() { QMetaObject::invokeMethod(this, &LibraryChanges::changed, Qt::QueuedConnection); }

Q_SIGNALS:
    void changed();
};

} // namespace orvy::backend
