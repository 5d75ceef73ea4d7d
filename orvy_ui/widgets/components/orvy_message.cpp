/*
 * Fills a card with a symbol tile beside a column of title, detail and action button. The
 * constructor does all the work: it classes the message as error, success or neither, resolves the
 * symbol and colour from the outcome, then builds the layout inside the card's content widget. The
 * parts that are optional stay null when the content lacks them.
 */
#include "widgets/components/orvy_message.h"

#include "accessibility/announce.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvy {

namespace {

// The rounded `surfaceAlt` tile the symbol sits in.
class SymbolTile : public QWidget
{
public:
    explicit SymbolTile(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(34, 34);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvyColors::surfaceAlt());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

// The empty widget handed to the card becomes child(), which the body then fills. An explicit
// outcome outranks the colour: danger with no outcome counts as an error, but danger with Success
// does not.
OrvyMessage::OrvyMessage(const Content &content, QWidget *parent)
    : OrvyCard(new QWidget, Options { QMargins(24, 20, 24, 20), std::nullopt, false }, parent)
    , m_error(
          content.outcome == OrvyOutcome::Failure
          || (content.outcome == OrvyOutcome::None && content.color.isToken(&OrvyColors::danger)))
    , m_success(content.outcome == OrvyOutcome::Success)
{
    if (m_error || m_success)
        orvy::announceWhenShown(this);
    const OrvyOutcomeLook look = outcomeLook(content.outcome, { content.symbol, content.color });
    auto *row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *tile = new SymbolTile;
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    m_symbol = new OrvyIconLabel(look.symbol, 18, look.color);
    tileLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_title = new OrvyText(content.title, { 14, QFont::DemiBold, 0, 1.45, &OrvyColors::ink });
    column->addWidget(m_title);
    // A missing and an empty detail are treated alike: no gap is added and detailText() returns
    // null.
    if (content.detail && !content.detail->isEmpty()) {
        column->addSpacing(6);
        m_detail = new OrvyText(*content.detail, { 12, QFont::Normal, 0, 1.6, &OrvyColors::faint });
        column->addWidget(m_detail);
    }
    if (content.action) {
        m_action = content.action;
        // A role the caller has already set on the button is kept; only a button without one
        // becomes outlined.
        if (m_action->property(kOrvyRoleProperty).isNull())
            orvySetButtonRole(m_action, OrvyButtonRole::Outlined);
        column->addSpacing(12);
        column->addWidget(m_action, 0, Qt::AlignLeft);
    }
    // Adding the column to the row reparents the title, detail and action to the content widget,
    // so the card then owns the caller's button.
    row->addLayout(column, 1);
    row->setAlignment(column, Qt::AlignTop);
}

} // namespace orvy
