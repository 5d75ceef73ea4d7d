#include "pages/about/redownload_button.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "theme/icons/painted_icon_engine.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/orvy_buttons.h"

#include <QPainter>

namespace orvy {

namespace {

// The spinner's arc as an icon: each paint draws the frame for the time on the
// clock, so repainting the button is all an animation step needs.
class ArcIconEngine : public OrvyPaintedIconEngine
{
public:
    explicit ArcIconEngine(std::shared_ptr<QElapsedTimer> clock)
        : m_clock(std::move(clock))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QColor colour = mode == QIcon::Disabled ? OrvyColors::faint() : OrvyColors::accent();
        // A little inside the symbol's box, as the glyphs are.
        const QRectF box = QRectF(rect).adjusted(2, 2, -2, -2);
        OrvySpinner::paintArc(*painter, box, 2.0, colour, m_clock->elapsed());
    }

    QIconEngine *clone() const override { return new ArcIconEngine(m_clock); }
    QString key() const override { return QStringLiteral("OrvyArc"); }

private:
    std::shared_ptr<QElapsedTimer> m_clock;
};

} // namespace

RedownloadButton::RedownloadButton(QWidget *parent)
    : QPushButton(parent)
    , m_idleIcon(OrvyIcon::icon(QStringLiteral("refresh"), &OrvyColors::ink))
    , m_clock(std::make_shared<QElapsedTimer>())
{
    orvySetButtonRole(this, OrvyButtonRole::Outlined);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
    m_clock->start();
    m_busyIcon = QIcon(new ArcIconEngine(m_clock));
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_busy = true; // so the first call draws the idle look
    setBusy(false);
}

void RedownloadButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    setIcon(busy ? m_busyIcon : m_idleIcon);
    setText(T(busy ? QStringLiteral("about.redownloading") : QStringLiteral("about.redownload")));
    updateAnimation();
}

void RedownloadButton::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    updateAnimation();
}

void RedownloadButton::hideEvent(QHideEvent *event)
{
    QPushButton::hideEvent(event);
    updateAnimation();
}

void RedownloadButton::updateAnimation()
{
    if (m_busy && isVisible())
        m_frames.start();
    else
        m_frames.stop();
}

} // namespace orvy
