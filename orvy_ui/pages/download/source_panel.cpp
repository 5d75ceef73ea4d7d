/*
 * Shows the sources as a column of tiles, highlights the selected one and forwards clicks as
 * signals. setSources works in two steps: it rebuilds the tiles if the list differs from m_shown,
 * then sets the selected flag on every tile, new or kept. A click only emits the source's id, and
 * the panel itself moves the highlight when setSources is next called with that selection.
 */
#include "pages/download/source_panel.h"
#include "pages/common/card_frame.h"

#include "core/i18n.h"
#include "pages/download/source_tile.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/orvy_buttons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

SourcePanel::SourcePanel(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new OrvySectionTitle(T(QStringLiteral("dl.sources"))));
    column->addSpacing(4);
    column->addWidget(new OrvyHint(T(QStringLiteral("dl.subtitle"))));
    column->addSpacing(12);
    // Tiles live in their own box, made before the refresh button, so Tab
    // meets them in reading order however often they are built again.
    m_tileBox = new QWidget;
    m_tileColumn = new QVBoxLayout(m_tileBox);
    m_tileColumn->setContentsMargins(0, 0, 0, 0);
    m_tileColumn->setSpacing(6);
    column->addWidget(m_tileBox);
    column->addSpacing(14);
    m_refresh = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("dl.refresh")),
                           QStringLiteral("refresh"));
    m_refresh->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_refresh);

    frameInCard(this, column, CardPadding::kSidePanel);
    connect(m_refresh, &QPushButton::clicked, this, &SourcePanel::refreshClicked);
}

// With sources a, b and b selected, a call with the same list and a selected keeps both tiles and
// only changes their flags. Passing nullopt as the selection clears the highlight.
void SourcePanel::setSources(const QList<SourceInfo> &sources,
                             const std::optional<QString> &selectedId)
{
    if (sources != m_shown) {
        m_shown = sources;
        // deleteLater keeps a tile alive until control is back in the event loop, even if this
        // call was set off by that tile's own click. hide() takes it out of view at once, so old
        // and new tiles are not seen together.
        for (SourceTile *tile : std::as_const(m_tiles)) {
            tile->hide();
            tile->deleteLater();
        }
        m_tiles.clear();
        for (const SourceInfo &source : sources) {
            auto *tile = new SourceTile(source, m_tileBox);
            // Each lambda owns a copy of its id, since source refers to an element of the caller's
            // list, which may be gone before the click.
            const QString id = source.id;
            connect(tile, &SourceTile::clicked, this, [this, id] { Q_EMIT sourceClicked(id); });
            m_tileColumn->addWidget(tile);
            m_tiles << tile;
        }
    }
    // A selection whose source has left the list highlights no tile.
    for (SourceTile *tile : std::as_const(m_tiles))
        tile->setSelected(selectedId && tile->sourceId() == *selectedId);
}

} // namespace orvy
