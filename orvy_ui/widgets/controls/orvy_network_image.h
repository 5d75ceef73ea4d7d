#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;

namespace orvy {

// A picture fetched from an address and decoded straight to the size it is
// shown at (a 4000-pixel cover costs what a 320-pixel one does), on a worker
// thread, so the window never waits for a decode. Until it has arrived, and
// for good if the fetch or the decode fails, the fallback stays visible: a
// given widget, or else a `surfaceAlt` panel with a picture symbol. The
// picture fills the widget (cropped to cover), optionally as a circle.
class OrvyNetworkImage : public QWidget
{
    Q_OBJECT
public:
    enum class State { Empty, Loading, Ready, Failed };
    enum class Shape { Rectangle, Circle };

    // load()'s decode width for "just large enough to cover the widget".
    static constexpr int kShownSize = 0;

    explicit OrvyNetworkImage(QWidget *parent = nullptr);

    // Fetches `url` and decodes it, never larger than the picture itself:
    // `decodeWidth` logical pixels wide, or, with kShownSize, just large
    // enough to cover the widget as it is shown (in physical pixels; decoded
    // again should the widget grow past that). A new call supersedes a
    // running one.
    void load(const QUrl &url, int decodeWidth = kShownSize);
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
    // `again`: the picture is shown already and stays should this fetch fail.
    QCoro::Task<void> fetch(quint64 generation, bool again);
    // Decodes on a worker thread; the outcome comes back through the event loop.
    void decode(QByteArray bytes, quint64 generation, bool again);
    // The box the picture must cover, in physical pixels (height 0: only the
    // width counts); invalid while the widget has no size yet.
    QSize decodeBox() const;
    bool decodedTooSmall() const;
    void setState(State state);
    QNetworkAccessManager *manager();

    State m_state = State::Empty;
    QImage m_image;
    QPointer<QWidget> m_fallback;
    QPointer<QNetworkAccessManager> m_manager;
    Shape m_shape = Shape::Rectangle;
    qreal m_radius = 0;
    quint64 m_generation = 0;
    QUrl m_url;
    int m_decodeWidth = kShownSize;
    // Fetched before the widget had a size: decoded at its first resize.
    QByteArray m_waitingForSize;
    QSize m_natural; // the picture's own size, once decoded
};

// Decodes `bytes` just large enough to cover `box` (physical pixels; a height
// of 0 asks only for the width), never larger than the picture itself, keeping
// the aspect ratio. Returns a null image when the bytes are not a picture.
// `natural`, when given, receives the picture's own size. Safe on any thread.
QImage orvyDecodeImageToCover(const QByteArray &bytes, QSize box, QSize *natural = nullptr);

} // namespace orvy
