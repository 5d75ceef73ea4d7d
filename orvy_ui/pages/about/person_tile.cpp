/*
 * Paints a bordered tile with a round avatar beside two lines of text. The tile passes the
 * optional address and the queue to its avatar, which settles once, in its constructor, whether it
 * paints a glyph or holds a network image above its own disc. Colours are asked for on each paint,
 * so a repaint uses what the palette returns at that moment.
 */
#include "pages/about/person_tile.h"

#include "core/palette.h"
#include "pages/common/image_load_queue.h"
#include "theme/text_styles.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_network_image.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvy {

namespace {

constexpr int kTilePadding = 12;
constexpr int kTileRadius = 10;
constexpr int kAvatarGap = 12;

} // namespace

PersonAvatar::PersonAvatar(const std::optional<QUrl> &picture, ImageLoadQueue *pictures,
                           QWidget *parent)
    : QWidget(parent)
    , m_glyph(!picture)
{
    // 2 × 18 = 36 each way; the image's geometry and decode width below match this fixed size.
    setFixedSize(2 * kRadius, 2 * kRadius);
    // The name beside it says who this is; the disc adds nothing to read.
    setAccessibleName(QString());
    if (!picture)
        return;
    m_picture = new OrvyNetworkImage(this);
    m_picture->setShape(OrvyNetworkImage::Shape::Circle);
    // A transparent fallback: while the picture is away the disc shows through.
    auto *nothing = new QWidget(m_picture);
    nothing->setAttribute(Qt::WA_TranslucentBackground);
    m_picture->setFallback(nothing);
    m_picture->setGeometry(rect());
    m_picture->setAccessibleName(QString());
    // Logical pixels: the image scales to the screen itself.
    const int decodeWidth = 2 * kRadius;
    // With a queue, the queue decides when loading starts; without one the load is asked for at
    // once.
    if (pictures)
        pictures->enqueue(m_picture, *picture, decodeWidth);
    else
        m_picture->load(*picture, decodeWidth);
}

void PersonAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OrvyColors::surfaceAlt());
    // Drawn in both cases. A child widget paints after its parent, so a picture that has arrived
    // covers the disc.
    painter.drawEllipse(QRectF(rect()));
    if (!m_glyph)
        return;
    // The disc switched the pen off, and text is not drawn without one.
    painter.setPen(OrvyColors::accent());
    painter.setFont(orvyFont(18, QFont::DemiBold));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(kGlyph));
}

PersonTile::PersonTile(const QString &name, const QString &caption,
                       const std::optional<QUrl> &picture, ImageLoadQueue *pictures,
                       QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kTilePadding, kTilePadding, kTilePadding, kTilePadding);
    row->setSpacing(kAvatarGap);
    m_avatar = new PersonAvatar(picture, pictures, this);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_name = new OrvyText(name, OrvyTextLook { 14, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                          OrvyText::Mode::Elide, this);
    m_caption
        = new OrvyText(caption, OrvyTextLook { 12, QFont::Normal, 0, 1.4, &OrvyColors::faint },
                       OrvyText::Mode::Elide, this);
    lines->addWidget(m_name);
    lines->addWidget(m_caption);
    // The lines get the width left beside the avatar: 220 − 2 × 12 − 36 − 12 = 148. Longer text is
    // elided.
    row->addLayout(lines, 1);
}

void PersonTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(OrvyColors::line(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in on each side centres the 1-wide pen on whole pixels, which keeps the border
    // inside the widget and its straight edges crisp under antialiasing.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius,
                            kTileRadius);
}

} // namespace orvy
