/*
 * Stacks the layers of a model card's top and places them by hand in resizeEvent, since no layout
 * spans the whole cover. Building a cover fetches nothing: requestPicture later passes the picture
 * widget, the address and a decode size to a shared queue, at most once per cover. Hovering runs a
 * single animation whose value is stored in m_badgeOpacity, and the badge reads that field back
 * each time it paints.
 */
#include "pages/home/model_cover.h"

#include "core/palette.h"
#include "pages/common/image_load_queue.h"
#include "pages/home/preview_fallback.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_network_image.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace orvy {

// appBg from clear at 42 % of the height to 88 % opaque at the bottom edge.
class ModelCover::Shade : public QWidget
{
public:
    explicit Shade(QWidget *parent)
        : QWidget(parent)
    {
        // The shade lies over the whole cover, so without this it would take the mouse events
        // meant for what is beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor clear = OrvyColors::appBg();
        clear.setAlphaF(0);
        QColor middle = OrvyColors::appBg();
        middle.setAlphaF(0.32);
        QColor bottom = OrvyColors::appBg();
        bottom.setAlphaF(0.88);
        // At the fixed height of 156 the shade begins near y 66 and reaches 32 % near y 112. The
        // bottom row spans y 122 to 148, so it sits wholly on the stronger part.
        QLinearGradient shade(QPointF(0, 0), QPointF(0, height()));
        shade.setColorAt(0, clear);
        shade.setColorAt(0.42, clear);
        shade.setColorAt(0.72, middle);
        shade.setColorAt(1, bottom);
        QPainter(this).fillRect(rect(), shade);
    }
};

// The round play badge; its opacity is the cover's, animated.
class ModelCover::Badge : public QWidget
{
public:
    explicit Badge(ModelCover *cover)
        : QWidget(cover)
        , m_cover(cover)
    {
        setFixedSize(kBadgeSize, kBadgeSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At opacity 0 the badge paints nothing but keeps its fixed size in the row, so the author
        // text does not shift when it fades in.
        if (m_cover->m_badgeOpacity <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_cover->m_badgeOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvyColors::accentFill());
        painter.drawEllipse(QRectF(rect()));
        OrvyIcon::paint(painter, QRectF(rect()), QStringLiteral("play_arrow"),
                        OrvyColors::onAccent(), 16);
    }

private:
    ModelCover *m_cover;
};

ModelCover::ModelCover(const ModelInfo &model, const QUrl &coverUrl, QWidget *parent)
    : QWidget(parent)
    , m_url(coverUrl)
    , m_hasPreview(model.hasPreview)
{
    setFixedHeight(kHeight);
    m_picture = new OrvyNetworkImage(this);
    // The preview shows the model; a reader hears whose picture it is.
    m_picture->setAccessibleName(model.name);
    m_fallback = new PreviewFallback(model.name);
    m_picture->setFallback(m_fallback);
    m_shade = new Shade(this);

    m_bottomRow = new QWidget(this);
    m_bottomRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(m_bottomRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Without a version no pill is made and m_version stays null, so users of versionPill() must
    // check it; authorText() follows the same rule.
    if (!model.version.isEmpty()) {
        m_version = new OrvyPill(QStringLiteral("v") + model.version, &OrvyColors::accent, false,
                                 QString(), m_bottomRow);
        row->addWidget(m_version, 0, Qt::AlignVCenter);
    }
    if (!model.author.isEmpty()) {
        m_author = new OrvyText(model.author,
                                OrvyTextLook { 12, QFont::Normal, 0, 1.4, &OrvyColors::muted },
                                OrvyText::Mode::Elide, m_bottomRow);
        row->addWidget(m_author, 1, Qt::AlignVCenter);
    } else {
        // Takes the space the author would have filled, which keeps the badge at the right end.
        row->addStretch(1);
    }
    m_badge = new Badge(this);
    // The layout reparents the badge from the cover to m_bottomRow. It still reaches the opacity
    // because it holds its own pointer to the cover instead of asking for its parent.
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    m_badgeFade.setDuration(kBadgeFadeMs);
    connect(&m_badgeFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_badgeOpacity = value.toReal();
        m_badge->update();
    });
}

void ModelCover::requestPicture(ImageLoadQueue *queue)
{
    if (m_requested || !m_hasPreview || !queue)
        return;
    // Set only after every check has passed, so a call with a null queue leaves the cover free to
    // ask again later.
    m_requested = true;
    // Decoded just large enough to cover the card, however large the file is.
    queue->enqueue(m_picture, m_url, OrvyNetworkImage::kShownSize);
}

void ModelCover::setHovered(bool hovered)
{
    const qreal target = hovered ? 1.0 : 0.0;
    // A repeated call for the target already being approached must not restart the fade, or it
    // would take longer to finish.
    if (m_badgeFade.state() == QAbstractAnimation::Running
        && m_badgeFade.endValue().toReal() == target)
        return;
    m_badgeFade.stop();
    // Starts from the opacity on screen, so a reversal does not jump: leaving at 0.6 fades from
    // 0.6 to 0, again over the full 140 ms.
    m_badgeFade.setStartValue(m_badgeOpacity);
    m_badgeFade.setEndValue(target);
    m_badgeFade.start();
}

void ModelCover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_picture->setGeometry(rect());
    m_shade->setGeometry(rect());
    // 12 from the left, 8 from the right and the bottom.
    m_bottomRow->setGeometry(12, height() - 8 - kBadgeSize, qMax(0, width() - 20), kBadgeSize);
    // Each raise puts a widget above its siblings, so this order leaves the picture lowest, then
    // the shade, then the bottom row.
    m_shade->raise();
    m_bottomRow->raise();
    m_badge->raise();
}

} // namespace orvy
