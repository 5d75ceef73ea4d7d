#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;

namespace orvy {

// A picture fetched from an address and decoded straight to the width it is
// shown at (a 4000-pixel cover costs what a 320-pixel one does). Until it has
// arrived, and for good if the fetch or the decode fails, the fallback stays
// visible: a given widget, or else a `surfaceAlt` panel with a picture symbol.
// The picture fills the widget (cropped to cover), optionally as a circle.
class OrvyNetworkImage : public QWidget
{
    Q_OBJECT
public:
    enum class State { Empty, Loading, Ready, Failed };
    enum class Shape { Rectangle, Circle };

    explicit OrvyNetworkImage(QWidget *parent = nullptr);

    // Fetches `url` and decodes it `decodeWidth` logical pixels wide (never
    // wider than the picture itself). A new call supersedes a running one.
    void load(const QUrl &url, int decodeWidth);
    void setFallback(QWidget *fallback);
    void setShape(Shape shape);
    void setCornerRadius(qreal radius);
    // Requests go through this manager; by default one shared by all images.
    void setNetworkAccessManager(QNetworkAccessManager *manager);

    State state() const { return m_state; }
    QImage image() const { return m_image; }
    bool isFallbackShown() const { return m_state != State::Ready; }
    QWidget *fallback() const { return m_fallback; }

Q_SIGNALS:
    void loaded();
    void failed(const QString &reason);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> fetch(QUrl url, int decodeWidth, quint64 generation);
    void setState(State state);
    QNetworkAccessManager *manager();

    State m_state = State::Empty;
    QImage m_image;
    QPointer<QWidget> m_fallback;
    QPointer<QNetworkAccessManager> m_manager;
    Shape m_shape = Shape::Rectangle;
    qreal m_radius = 0;
    quint64 m_generation = 0;
};

// Decodes `bytes` to at most `width` pixels wide, keeping the aspect ratio.
// Returns a null image when the bytes are not a picture.
QImage orvyDecodeImageAtWidth(const QByteArray &bytes, int width);

} // namespace orvy
