/*
 * Fetches a picture, decodes it on a worker thread at about the pixels it needs, and paints it
 * cropped to a circle or rounded rectangle. A load passes through fetch() and decode() and ends in
 * a state change with a signal; bytes that arrive before the widget has a size wait for a resize,
 * and a later enlargement can fetch the picture again. Each load or renewed fetch raises a
 * generation counter, and the asynchronous steps compare their number with it, so outdated results
 * drop out without being cancelled.
 */
#include "widgets/controls/orvy_network_image.h"

#include "core/while_alive.h"
#include "theme/icons/orvy_icon.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <memory>
#include <utility>

namespace orvy {

// A box height of 0 leaves the height free, and a box without a width decodes at full size.
// `natural` receives the upright size, which is invalid if the reader cannot tell it beforehand;
// undecodable bytes give a null image. It runs on a worker thread, so it must not touch widgets.
QImage orvyDecodeImageToCover(const QByteArray &bytes, QSize box, QSize *natural)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize own = reader.size();
    // A picture turned by its orientation tag covers the box turned as well.
    if (own.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        own.transpose();
    if (natural)
        *natural = own;
    if (own.isValid() && box.width() > 0) {
        // The larger ratio covers the box both ways: 4000 × 3000 into 400 × 400 gives 0.133,
        // decoded at 534 × 400.
        const qreal scale = qMax(qreal(box.width()) / own.width(),
                                 box.height() > 0 ? qreal(box.height()) / own.height() : 0.0);
        // Pictures are only shrunk here; a small one keeps its pixels and is stretched when
        // painted. The 1e-6 keeps floating-point noise just above a whole number from adding a
        // pixel.
        if (scale < 1) {
            // Rounded up, so the decoded picture never falls short of the box.
            QSize scaled(qMax(1, int(std::ceil(own.width() * scale - 1e-6))),
                         qMax(1, int(std::ceil(own.height() * scale - 1e-6))));
            // The reader scales the stored pixels before turning them, so the upright size is
            // turned back first.
            if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
                scaled.transpose();
            reader.setScaledSize(scaled);
        }
    }
    return reader.read();
}

OrvyNetworkImage::OrvyNetworkImage(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QNetworkAccessManager *OrvyNetworkImage::manager()
{
    if (m_manager)
        return m_manager;
    // One manager for every picture of the process keeps connections pooled.
    static QPointer<QNetworkAccessManager> shared;
    // The application owns the shared manager, and the QPointer turns null when it is destroyed,
    // so a stale pointer is not handed out.
    if (!shared)
        shared = new QNetworkAccessManager(qApp);
    return shared;
}

void OrvyNetworkImage::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_manager = manager;
}

void OrvyNetworkImage::setFallback(QWidget *fallback)
{
    // The widget owns its fallback: a replaced one is deleted, setting the same one again keeps
    // it, and null removes it.
    if (m_fallback && m_fallback != fallback)
        m_fallback->deleteLater();
    m_fallback = fallback;
    if (fallback) {
        fallback->setParent(this);
        fallback->setGeometry(rect());
        fallback->setVisible(isFallbackShown());
    }
    update();
}

void OrvyNetworkImage::setShape(Shape shape)
{
    m_shape = shape;
    update();
}

void OrvyNetworkImage::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void OrvyNetworkImage::setState(State state)
{
    m_state = state;
    if (m_fallback)
        m_fallback->setVisible(isFallbackShown());
    update();
}

void OrvyNetworkImage::load(const QUrl &url, int decodeWidth)
{
    // Outdates whatever fetch or decode is still under way for the previous address.
    const quint64 generation = ++m_generation;
    m_image = QImage();
    m_url = url;
    m_decodeWidth = decodeWidth;
    // Bytes left from the previous address would otherwise be decoded at the next resize under the
    // new generation.
    m_waitingForSize.clear();
    m_natural = QSize();
    // An empty or invalid address fails at once, so this signal is emitted from inside load().
    if (!url.isValid() || url.isEmpty()) {
        setState(State::Failed);
        Q_EMIT failed(QStringLiteral("no address"));
        return;
    }
    setState(State::Loading);
    // The returned task can be dropped: a QCoro task starts when called and runs on without being
    // awaited.
    fetch(generation, false);
}

// The size to decode for, in device pixels: a fixed width of 200 at ratio 1.5 gives 300 × 0. At
// the shown size it is empty until the widget has both a width and a height, which callers test by
// its width.
QSize OrvyNetworkImage::decodeBox() const
{
    const qreal ratio = devicePixelRatioF();
    if (m_decodeWidth != kShownSize)
        return { qMax(1, qRound(m_decodeWidth * ratio)), 0 };
    if (width() <= 0 || height() <= 0)
        return {};
    return { qRound(width() * ratio), qRound(height() * ratio) };
}

bool OrvyNetworkImage::decodedTooSmall() const
{
    // Another fetch helps only when the picture follows the widget's size and was decoded below
    // its natural size; otherwise there are no more pixels to gain.
    if (m_decodeWidth != kShownSize || m_state != State::Ready || m_image.isNull()
        || m_image.size() == m_natural)
        return false;
    const QSize box = decodeBox();
    // One pixel of tolerance absorbs rounding: for a picture decoded 300 wide, a box of 301 is
    // accepted and 302 is too large.
    return box.width() > m_image.width() + 1 || box.height() > m_image.height() + 1;
}

// `again` marks a renewed fetch for a larger size. The state stays Ready meanwhile, so its
// failures are silent.
QCoro::Task<void> OrvyNetworkImage::fetch(quint64 generation, bool again)
{
    // Start on the next turn of the event loop: load() never reports before it
    // returns (local files answer at once), and an address replaced right away
    // is never fetched.
    auto nextTurn = whileAlive(this, QCoro::sleepFor(std::chrono::milliseconds(0)));
    const auto turned = co_await nextTurn;
    // `turned` is tested first, because without it the widget may be gone and m_generation must
    // not be read.
    if (!turned || generation != m_generation)
        co_return;
    QNetworkRequest request(m_url);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The deleter uses deleteLater(), so the reply is released properly on every way out of the
    // coroutine.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        manager()->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    auto finishing = whileAlive(this, qCoro(reply.get()).waitForFinished());
    const auto finished = co_await finishing;
    // The widget may have gone, or a newer address replaced this one.
    if (!finished || generation != m_generation)
        co_return;
    if (reply->error() != QNetworkReply::NoError) {
        if (again)
            co_return; // the picture shown stays
        setState(State::Failed);
        Q_EMIT failed(reply->errorString());
        co_return;
    }
    QByteArray bytes = reply->readAll();
    if (decodeBox().width() <= 0) {
        // Not laid out yet: the size it is shown at is not known.
        m_waitingForSize = std::move(bytes);
        co_return;
    }
    decode(std::move(bytes), generation, again);
}

void OrvyNetworkImage::decode(QByteArray bytes, quint64 generation, bool again)
{
    struct Decoded
    {
        QImage image;
        QSize natural;
    };
    // Box and ratio are read on the widget's thread, and the worker gets only copies. The same
    // ratio is put on the result, so the two match even if the widget changes screens in between.
    const QSize box = decodeBox();
    const qreal ratio = devicePixelRatioF();
    // Owned by the widget: a widget that goes away takes the outcome with it.
    auto *decoding = new QFutureWatcher<Decoded>(this);
    connect(decoding, &QFutureWatcherBase::finished, this,
            [this, decoding, generation, again, ratio] {
                // Comes before the early returns, so that outdated and failed decodes release
                // their watcher too.
                decoding->deleteLater();
                const Decoded result = decoding->result();
                if (generation != m_generation)
                    return; // a newer address replaced this one
                if (result.image.isNull()) {
                    if (again)
                        return;
                    setState(State::Failed);
                    Q_EMIT failed(QStringLiteral("not a picture"));
                    return;
                }
                m_natural = result.natural;
                m_image = result.image;
                // Affects only the size used in painting; size() still counts device pixels, as
                // decodedTooSmall() needs.
                m_image.setDevicePixelRatio(ratio);
                setState(State::Ready);
                Q_EMIT loaded();
            });
    // Set after connecting, so that a decode which finishes quickly is not missed.
    decoding->setFuture(QtConcurrent::run(
        [](const QByteArray &data, QSize target) {
            Decoded out;
            out.image = orvyDecodeImageToCover(data, target, &out.natural);
            return out;
        },
        std::move(bytes), box));
}

void OrvyNetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fallback)
        m_fallback->setGeometry(rect());
    // exchange() empties the store, so the waiting bytes are decoded once. Otherwise an enlarged
    // widget starts a new generation, and a run of resizes outdates each earlier renewed fetch.
    if (!m_waitingForSize.isEmpty() && decodeBox().width() > 0)
        decode(std::exchange(m_waitingForSize, {}), m_generation, false);
    else if (decodedTooSmall())
        fetch(++m_generation, true);
}

void OrvyNetworkImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    if (m_shape == Shape::Circle)
        shape.addEllipse(QRectF(rect()));
    else
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(shape);

    if (m_state == State::Ready && !m_image.isNull()) {
        // Cover: scale to fill, crop the overflow around the centre.
        const QSizeF source = m_image.deviceIndependentSize();
        // A 400 × 200 picture in a 100 × 100 widget gets max(0.25, 0.5) = 0.5: it is drawn 200 ×
        // 100 from x = -50, and 50 pixels fall away on either side.
        const qreal scale = qMax(width() / source.width(), height() / source.height());
        const QSizeF drawn = source * scale;
        const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                            drawn.width(), drawn.height());
        painter.drawImage(target, m_image);
        return;
    }
    // A fallback is a child widget that paints itself, so the placeholder is left out.
    if (m_fallback)
        return;
    painter.fillRect(rect(), OrvyColors::surfaceAlt());
    // A third of the shorter side, held between 12 and 48: 90 gives 30, and 200 gives 48.
    const int symbol = qBound(12, qMin(width(), height()) / 3, 48);
    OrvyIcon::paint(painter, QRectF(rect()), QStringLiteral("image"), OrvyColors::ghost(), symbol);
}

} // namespace orvy
