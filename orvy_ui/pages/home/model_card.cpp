/*
 * Lays out one model as a card of fixed height and can work out that height without building a
 * card. The rows are pinned to the same constants that heightFor adds up, so a change to a row or
 * a gap must be made in both places. Texts, tags and buttons are set up once in the constructor;
 * afterwards the hover look changes, and showing the card asks for the cover picture. The signals
 * carry no model, so a receiver uses modelId to tell cards apart.
 */
#include "pages/home/model_card.h"

#include "core/i18n.h"
#include "pages/common/clamped_text.h"
#include "pages/home/model_cover.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

constexpr int kBorder = 1;
constexpr int kNameGap = 6;
constexpr int kTagGap = 10;
constexpr int kButtonGap = 14;

OrvyCard::Options cardOptions()
{
    OrvyCard::Options options;
    // With no padding the cover reaches the border. The body sets its own margins in the
    // constructor.
    options.padding = QMargins(0, 0, 0, 0);
    options.borderColor = OrvyColorRef(&OrvyColors::line);
    options.clip = true;
    return options;
}

} // namespace

int ModelCard::heightFor(bool hasTags)
{
    // Without tags the body is 16 + 22 + 6 + 36 + 14 + 40 + 16 = 150 pixels. Tags add 10 + 20 and
    // make it 180. The cover and 2 pixels of border come on top.
    int body = kBodyPadding + kNameRowHeight + kNameGap + kDescriptionHeight + kButtonGap
        + kButtonRowHeight + kBodyPadding;
    if (hasTags)
        body += kTagGap + kTagRowHeight;
    return 2 * kBorder + ModelCover::kHeight + body;
}

// The base card receives an empty widget as its content, and the constructor builds everything
// inside child(). The cover queue is only stored here and first used when the card is shown.
ModelCard::ModelCard(const ModelInfo &model, const QUrl &coverUrl, ImageLoadQueue *covers,
                     QWidget *parent)
    : OrvyCard(new QWidget, cardOptions(), parent)
    , m_modelId(model.id)
    , m_covers(covers)
{
    // Tags past the third are dropped. Cutting never empties a list that had tags, so a caller of
    // heightFor can test the model's full list and get the same height.
    const QStringList tags = model.tags.mid(0, kMaxTags);
    setFixedHeight(heightFor(!tags.isEmpty()));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(model.name);
    setAccessibleDescription(model.description);

    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_cover = new ModelCover(model, coverUrl, child());
    column->addWidget(m_cover);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding);
    body->setSpacing(0);
    column->addLayout(body);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    m_name
        = new OrvyText(model.name, OrvyTextLook { 15, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                       OrvyText::Mode::Elide, child());
    m_size = new OrvyText(model.sizeText,
                          OrvyTextLook { 12, QFont::Normal, 0, 1.4, &OrvyColors::faint },
                          OrvyText::Mode::SingleLine, child());
    // The name takes the spare width and is elided when short of room, while the size text keeps
    // its full width.
    nameRow->addWidget(m_name, 1, Qt::AlignVCenter);
    nameRow->addWidget(m_size, 0, Qt::AlignVCenter);
    // A layout cannot be given a fixed height, so the row sits in a widget that can. The tag and
    // button rows are boxed for the same reason.
    auto *nameBox = new QWidget(child());
    nameBox->setFixedHeight(kNameRowHeight);
    nameRow->setContentsMargins(0, 0, 0, 0);
    // Moves the name and size texts, created as children of the content widget, under nameBox.
    nameBox->setLayout(nameRow);
    body->addWidget(nameBox);
    body->addSpacing(kNameGap);

    // A model without a description shows a placeholder in a fainter colour. The accessible
    // description set above stays empty in that case.
    const bool described = !model.description.isEmpty();
    m_description
        = new ClampedText(described ? model.description : T(QStringLiteral("home.noDescription")),
                          OrvyTextLook { 13, QFont::Normal, 0, 1.38,
                                         described ? OrvyColorRef(&OrvyColors::muted)
                                                   : OrvyColorRef(&OrvyColors::faint) },
                          2, child());
    // Fixed so that a one-line text takes as much room as a two-line one, as heightFor assumes.
    m_description->setFixedHeight(kDescriptionHeight);
    body->addWidget(m_description);

    // The gap belongs to this block too: an untagged card leaves out both gap and row, as
    // heightFor does.
    if (!tags.isEmpty()) {
        body->addSpacing(kTagGap);
        auto *tagBox = new QWidget(child());
        tagBox->setFixedHeight(kTagRowHeight);
        auto *tagRow = new QHBoxLayout(tagBox);
        tagRow->setContentsMargins(0, 0, 0, 0);
        tagRow->setSpacing(6);
        for (const QString &tag : tags) {
            auto *pill = new OrvyPill(tag, true, QString(), tagBox);
            m_tags << pill;
            tagRow->addWidget(pill, 0, Qt::AlignVCenter);
        }
        // Takes up the rest of the row so that the pills stay packed at the left.
        tagRow->addStretch(1);
        body->addWidget(tagBox);
    }

    body->addSpacing(kButtonGap);
    auto *buttonBox = new QWidget(child());
    buttonBox->setFixedHeight(kButtonRowHeight);
    auto *buttons = new QHBoxLayout(buttonBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    m_launch = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("home.launch")),
                          QStringLiteral("play_arrow"), buttonBox);
    m_launch->setAccessibleName(T(QStringLiteral("home.launch")) + QStringLiteral(" · ")
                                + model.name);
    m_present = orvyIconButton(QStringLiteral("present_to_all"), T(QStringLiteral("home.present")),
                               buttonBox);
    m_present->setAccessibleDescription(T(QStringLiteral("present.hint")));
    m_open
        = orvyIconButton(QStringLiteral("folder_open"), T(QStringLiteral("home.open")), buttonBox);
    m_delete
        = orvyIconButton(QStringLiteral("delete"), T(QStringLiteral("home.delete")), buttonBox);
    // Every card has the same icon buttons; each says which model it acts on,
    // while the tooltip keeps the short word.
    for (QPushButton *button : { m_present, m_open, m_delete })
        button->setAccessibleName(button->toolTip() + QStringLiteral(" · ") + model.name);
    buttons->addWidget(m_launch, 0, Qt::AlignVCenter);
    // Pushes the icon buttons to the right edge, away from the launch button.
    buttons->addStretch(1);
    buttons->addWidget(m_present, 0, Qt::AlignVCenter);
    buttons->addWidget(m_open, 0, Qt::AlignVCenter);
    buttons->addWidget(m_delete, 0, Qt::AlignVCenter);
    body->addWidget(buttonBox);
    body->addStretch(1);

    connect(m_launch, &QPushButton::clicked, this, &ModelCard::launchClicked);
    connect(m_present, &QPushButton::clicked, this, &ModelCard::presentClicked);
    connect(m_open, &QPushButton::clicked, this, &ModelCard::openClicked);
    connect(m_delete, &QPushButton::clicked, this, &ModelCard::deleteClicked);
}

void ModelCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // Border and cover change together here, so both always match m_hovered.
    setBorderColor(OrvyColorRef(hovered ? &OrvyColors::lineStrong : &OrvyColors::line));
    m_cover->setHovered(hovered);
}

void ModelCard::enterEvent(QEnterEvent *event)
{
    OrvyCard::enterEvent(event);
    setHovered(true);
}

void ModelCard::leaveEvent(QEvent *event)
{
    OrvyCard::leaveEvent(event);
    setHovered(false);
}

// Runs on every show, so a card that was hidden asks for its picture again. The queue is passed as
// a plain pointer and has to be alive whenever the card is shown.
void ModelCard::showEvent(QShowEvent *event)
{
    OrvyCard::showEvent(event);
    // Shown means on screen or about to be: only then is the cover fetched.
    m_cover->requestPicture(m_covers);
}

} // namespace orvy
