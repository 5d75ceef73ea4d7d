/*
 * Holds requests in a first-come list and starts them while fewer than m_maxRunning are under way.
 * Both enqueue() and ended() call pump(), so an image that loads, fails or is destroyed gives its
 * slot to the next one.
 */
#include "pages/common/image_load_queue.h"

#include "widgets/controls/orvy_network_image.h"

#include <algorithm>

namespace orvy {

ImageLoadQueue::ImageLoadQueue(int maxRunning, QObject *parent)
    : QObject(parent)
    , m_maxRunning(std::max(1, maxRunning))
{
}

int ImageLoadQueue::waiting() const
{
    // Entries whose image has died stay listed until pump() reaches them, so they are left out of
    // the count.
    return int(std::count_if(m_waiting.begin(), m_waiting.end(),
                             [](const Entry &entry) { return !entry.image.isNull(); }));
}

void ImageLoadQueue::enqueue(OrvyNetworkImage *image, const QUrl &url, int decodeWidth)
{
    if (!image)
        return;
    for (Entry &entry : m_waiting) {
        // A waiting image keeps its place in the queue and only its request changes.
        if (entry.image == image) {
            entry.url = url;
            entry.decodeWidth = decodeWidth;
            return;
        }
    }
    m_waiting.append({ image, url, decodeWidth });
    pump();
}

void ImageLoadQueue::pump()
{
    while (m_running.size() < m_maxRunning && !m_waiting.isEmpty()) {
        const Entry entry = m_waiting.takeFirst();
        OrvyNetworkImage *image = entry.image;
        if (!image)
            continue; // its item left before its turn
        // Recorded and connected before load(), so an image that reports at once is still found by
        // ended() and frees its slot.
        m_running.insert(image);
        connect(image, &OrvyNetworkImage::loaded, this, [this, image] { ended(image); });
        connect(image, &OrvyNetworkImage::failed, this, [this, image] { ended(image); });
        connect(image, &QObject::destroyed, this, [this, image] { ended(image); });
        ++m_started;
        m_peakRunning = std::max(m_peakRunning, int(m_running.size()));
        image->load(entry.url, entry.decodeWidth);
    }
}

void ImageLoadQueue::ended(QObject *image)
{
    if (!m_running.remove(image))
        return;
    // Safe even while `image` is being destroyed: only this queue's
    // connections are cut.
    disconnect(image, nullptr, this, nullptr);
    pump();
}

} // namespace orvy
