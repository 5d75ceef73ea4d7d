#pragma once

#include "core/api/records.h"

#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

namespace orvy {

class OrvyNetworkImage;
class OrvyPill;
class OrvyText;

class ImageLoadQueue;
class PreviewFallback;

// The top of a model card, 156 high, in layers: the fallback, the cover
// picture over it once it has arrived (a failed one simply never appears), a
// shade that keeps the bottom row legible on any picture, and the bottom row:
// the version pill, the author and the play badge that fades in on hover.
class ModelCover : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 156;
    static constexpr int kBadgeSize = 26;
    static constexpr int kBadgeFadeMs = 140;

    ModelCover(const ModelInfo &model, const QUrl &coverUrl, QWidget *parent = nullptr);

    // Asks `queue` for the picture, once, when the model has one.
    void requestPicture(ImageLoadQueue *queue);
    bool pictureRequested() const { return m_requested; }
    void setHovered(bool hovered);

    OrvyNetworkImage *picture() const { return m_picture; }
    PreviewFallback *fallback() const { return m_fallback; }
    OrvyPill *versionPill() const { return m_version; }
    OrvyText *authorText() const { return m_author; }
    qreal badgeOpacity() const { return m_badgeOpacity; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Shade;
    class Badge;

    QUrl m_url;
    bool m_hasPreview;
    bool m_requested = false;
    OrvyNetworkImage *m_picture;
    PreviewFallback *m_fallback;
    Shade *m_shade;
    QWidget *m_bottomRow;
    OrvyPill *m_version = nullptr;
    OrvyText *m_author = nullptr;
    Badge *m_badge;
    qreal m_badgeOpacity = 0;
    QVariantAnimation m_badgeFade;
};

} // namespace orvy
