#include "widgets/controls/orvy_network_image.h"

#include "core/while_alive.h"
#include "theme/icons/orvy_icon.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace orvy {

QImage orvyDecodeImageAtWidth(const QByteArray &bytes, int width)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && width > 0 && natural.width() > width) {
        const int height = qMax(1, qRound(natural.height() * qreal(width) / natural.width()));
        reader.setScaledSize(QSize(width, height));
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
    const quint64 generation = ++m_generation;
    m_image = QImage();
    if (!url.isValid() || url.isEmpty()) {
        setState(State::Failed);
        Q_EMIT failed(QStringLiteral("no address"));
        return;
    }
    setState(State::Loading);
    const int pixels = qRound(decodeWidth * devicePixelRatioF());
    fetch(url, pixels, generation);
}

QCoro::Task<void> OrvyNetworkImage::fetch(QUrl url, int decodeWidth, quint64 generation)
{
    // Start on the next turn of the event loop: load() never reports before it
    // returns (local files answer at once), and an address replaced right away
    // is never fetched.
    auto nextTurn = whileAlive(this, QCoro::sleepFor(std::chrono::milliseconds(0)));
    const auto turned = co_await nextTurn;
    if (!turned || generation != m_generation)
        co_return;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        manager()->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    auto finishing = whileAlive(this, qCoro(reply.get()).waitForFinished());
    const auto finished = co_await finishing;
    // The widget may have gone, or a newer address replaced this one.
    if (!finished || generation != m_generation)
        co_return;
    if (reply->error() != QNetworkReply::NoError) {
        setState(State::Failed);
        Q_EMIT failed(reply->errorString());
        co_return;
    }
    const QImage decoded = orvyDecodeImageAtWidth(reply->readAll(), decodeWidth);
    if (decoded.isNull()) {
        setState(State::Failed);
        Q_EMIT failed(QStringLiteral("not a picture"));
        co_return;
    }
    m_image = decoded;
    m_image.setDevicePixelRatio(devicePixelRatioF());
    setState(State::Ready);
    Q_EMIT loaded();
}

void OrvyNetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fallback)
        m_fallback->setGeometry(rect());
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
        const qreal scale = qMax(width() / source.width(), height() / source.height());
        const QSizeF drawn = source * scale;
        const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                            drawn.width(), drawn.height());
        painter.drawImage(target, m_image);
        return;
    }
    if (m_fallback)
        return;
    painter.fillRect(rect(), OrvyColors::surfaceAlt());
    const int symbol = qBound(12, qMin(width(), height()) / 3, 48);
    OrvyIcon::paint(painter, QRectF(rect()), QStringLiteral("image"), OrvyColors::ghost(), symbol);
}

} // namespace orvy
