/*
 * Lists the model sources of the settings record, one row each with name, address and a pill for
 * its state. redraw() copies the fields it shows into a snapshot, compares that with the last one,
 * and on a difference throws away all rows and builds them anew. Pointers from sourceLines() are
 * therefore good only until the next rebuild.
 */
#include "pages/settings/sources_card.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvy {

SourcesCard::SourcesCard(SettingsState *state, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("set.sources")), parent)
{
    lines()->addWidget(new OrvyHint(T(QStringLiteral("set.sources.desc"))));
    m_box = new QWidget;
    auto *box = new QVBoxLayout(m_box);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    lines()->addWidget(m_box);
}

void SourcesCard::redraw()
{
    QList<Shown> shown;
    for (const SourceInfo &source : state()->record().sources)
        shown.append({ source.name, source.url, source.enabled });
    // Pills are fixed when made, so the lines are made again, but only for a
    // list that changed.
    if (shown == m_shown)
        return;
    m_shown = shown;
    for (const Line &line : std::as_const(m_lines))
        delete line.name->parentWidget();
    m_lines.clear();
    for (const Shown &source : std::as_const(shown)) {
        auto *row = new QWidget(m_box);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        Line line;
        line.name = new OrvyText(source.name, { 13, QFont::DemiBold, 0, 1.45, &OrvyColors::ink });
        line.url = new OrvyText(source.url, { 12, QFont::Normal, 0, 1.5, &OrvyColors::faint },
                                OrvyText::Mode::Elide);
        text->addWidget(line.name);
        text->addWidget(line.url);
        // Adding the inner layout makes both texts children of the row, which the deletion above
        // depends on. The stretch gives them the spare width and keeps the pill at the right.
        layout->addLayout(text, 1);
        line.pill = source.enabled
            ? new OrvyPill(T(QStringLiteral("set.sourceEnabled")), &OrvyColors::ok, false)
            : new OrvyPill(QStringLiteral("—"), true);
        layout->addWidget(line.pill, 0, Qt::AlignVCenter);
        m_box->layout()->addWidget(row);
        m_lines.append(line);
    }
}

} // namespace orvy
