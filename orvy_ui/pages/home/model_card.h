#pragma once

#include "core/api/records.h"
#include "widgets/components/orvy_card.h"

#include <QList>
#include <QUrl>

class QPushButton;

namespace orvy {

class OrvyPill;
class OrvyText;

class ClampedText;
class ImageLoadQueue;
class ModelCover;

// One installed model in the library's grid: the cover, the name and size,
// two lines of description, up to three tags and the launch, present,
// open-folder and delete buttons. It does nothing itself; its buttons report to the page.
// Its height follows from whether it has tags alone, so the grid can place
// cards it has not built.
class ModelCard : public OrvyCard
{
    Q_OBJECT
public:
    static constexpr int kBodyPadding = 16;
    static constexpr int kNameRowHeight = 22;
    static constexpr int kDescriptionHeight = 36;
    static constexpr int kTagRowHeight = 20;
    static constexpr int kMaxTags = 3;
    static constexpr int kButtonRowHeight = 40;

    // The card's height, border included.
    static int heightFor(bool hasTags);

    ModelCard(const ModelInfo &model, const QUrl &coverUrl, ImageLoadQueue *covers,
              QWidget *parent = nullptr);

    QString modelId() const { return m_modelId; }
    bool isHovered() const { return m_hovered; }
    ModelCover *cover() const { return m_cover; }
    OrvyText *nameText() const { return m_name; }
    OrvyText *sizeText() const { return m_size; }
    ClampedText *descriptionText() const { return m_description; }
    QList<OrvyPill *> tagPills() const { return m_tags; }
    QPushButton *launchButton() const { return m_launch; }
    QPushButton *presentButton() const { return m_present; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void launchClicked();
    // Full screen on the screen a presentation goes to.
    void presentClicked();
    void openClicked();
    void deleteClicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setHovered(bool hovered);

    QString m_modelId;
    ImageLoadQueue *m_covers;
    bool m_hovered = false;
    ModelCover *m_cover = nullptr;
    OrvyText *m_name = nullptr;
    OrvyText *m_size = nullptr;
    ClampedText *m_description = nullptr;
    QList<OrvyPill *> m_tags;
    QPushButton *m_launch = nullptr;
    QPushButton *m_present = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace orvy
