#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

namespace orvy {

class OrvyNetworkImage;

// Starts network pictures a few at a time, in the order they were asked for.
// A long list asks for each picture as its item comes near the screen; items
// scrolled past before their turn are gone by then and are skipped, so a fast
// scroll through hundreds of items never fires hundreds of requests.
class ImageLoadQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultMaxRunning = 3;

    explicit ImageLoadQueue(int maxRunning = kDefaultMaxRunning, QObject *parent = nullptr);

    // Loads `url` into `image` when a slot is free; `decodeWidth` as
    // OrvyNetworkImage::load takes it. Asking again for a waiting image
    // replaces its address.
    void enqueue(OrvyNetworkImage *image, const QUrl &url, int decodeWidth);

    int maxRunning() const { return m_maxRunning; }
    int running() const { return int(m_running.size()); }
    int waiting() const;
    // Loads started since the queue was made, and the most at one time.
    int started() const { return m_started; }
    int peakRunning() const { return m_peakRunning; }

private:
    struct Entry
    {
        QPointer<OrvyNetworkImage> image;
        QUrl url;
        int decodeWidth = 0;
    };

    void pump();
    void ended(QObject *image);

    int m_maxRunning;
    QList<Entry> m_waiting;
    // Raw pointers as keys only: each is removed when its image ends or dies.
    QSet<QObject *> m_running;
    int m_started = 0;
    int m_peakRunning = 0;
};

} // namespace orvy
