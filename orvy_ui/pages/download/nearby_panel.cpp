/*
 * Draws a card from a NearbyState: a status line, one row per source found, and a field for typing
 * an address. draw() takes in the state, works out the status, pairs each source with whether it
 * is already added, lets rebuildRows() bring the rows into line, and then enables or disables the
 * buttons. What the user does leaves as signals, and the panel does not change the state itself.
 * draw() never touches the address field, so typed text survives a redraw until clearAddress() is
 * called.
 */
#include "pages/download/nearby_panel.h"

#include "core/i18n.h"
#include "core/pages/nearby_state.h"
#include "pages/common/card_frame.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

const OrvyTextLook kNameLook { 13, QFont::DemiBold, 0, 1.4, &OrvyColors::ink };
const OrvyTextLook kUrlLook { 12, QFont::Normal, 0, 1.4, &OrvyColors::faint };
const OrvyTextLook kLineLook { 12, QFont::Normal, 0, 1.5, &OrvyColors::muted };
const OrvyTextLook kFailureLook { 12, QFont::Normal, 0, 1.5, &OrvyColors::danger };

} // namespace

NearbyPanel::NearbyPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_refresh = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("dl.nearbyRefresh")));
    column->addWidget(
        new OrvySectionTitle(T(QStringLiteral("dl.nearby")), std::nullopt, m_refresh));
    column->addSpacing(4);
    column->addWidget(new OrvyHint(T(QStringLiteral("dl.nearbyHint"))));
    column->addSpacing(10);
    m_status = new OrvyText(QString(), kLineLook);
    column->addWidget(m_status);
    m_rowBox = new QWidget;
    m_rowColumn = new QVBoxLayout(m_rowBox);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(8);
    column->addWidget(m_rowBox);
    column->addSpacing(14);

    column->addWidget(new OrvyText(T(QStringLiteral("dl.address")),
                                   { 12, QFont::Medium, 0, 1.4, &OrvyColors::muted }));
    column->addSpacing(6);
    m_address = new QLineEdit;
    m_address->setAccessibleName(T(QStringLiteral("dl.address")));
    // The hint below the field is a separate widget, so its text is repeated here for readers to
    // announce with the field itself.
    m_address->setAccessibleDescription(T(QStringLiteral("dl.addressHint")));
    column->addWidget(m_address);
    column->addSpacing(4);
    column->addWidget(new OrvyHint(T(QStringLiteral("dl.addressHint"))));
    column->addSpacing(8);
    m_addAddress = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("dl.addressAdd")),
                              QStringLiteral("add"));
    m_addAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_addAddress);
    m_notice = new OrvyText(QString(), kFailureLook);
    m_notice->hide();
    column->addSpacing(8);
    column->addWidget(m_notice);

    frameInCard(this, column, CardPadding::kSidePanel);
    connect(m_refresh, &QPushButton::clicked, this, &NearbyPanel::refreshClicked);
    connect(m_addAddress, &QPushButton::clicked, this, &NearbyPanel::submitAddress);
    connect(m_address, &QLineEdit::returnPressed, this, &NearbyPanel::submitAddress);
}

void NearbyPanel::submitAddress()
{
    // Trimming serves only the test: a field holding nothing but blanks sends no signal, while an
    // address with spaces around it is emitted exactly as typed.
    if (!m_address->text().trimmed().isEmpty())
        Q_EMIT addAddressClicked(m_address->text());
}

void NearbyPanel::clearAddress()
{
    m_address->clear();
}

void NearbyPanel::draw(const NearbyState &state, const QList<SourceInfo> &sources)
{
    const auto &nearby = state.nearby();
    QString status;
    bool failure = false;
    // The order of the branches sets what wins: an error, then no result yet, then a result marked
    // unavailable, then an empty list. A list with sources matches none of them, so the status
    // stays empty and the line is hidden.
    if (state.error()) {
        status = *state.error();
        failure = true;
    } else if (!nearby) {
        status = T(QStringLiteral("dl.nearbyLooking"));
    } else if (!nearby->available) {
        // An unavailable result without a message gives an empty status, which hides the line as
        // well.
        status = nearby->message.value_or(QString());
    } else if (nearby->sources.isEmpty()) {
        status = state.loading() ? T(QStringLiteral("dl.nearbyLooking"))
                                 : T(QStringLiteral("dl.nearbyNone"));
    }
    m_status->setText(status);
    m_status->setColour(failure ? &OrvyColors::danger : &OrvyColors::muted);
    m_status->setVisible(!status.isEmpty());

    // Taken whatever the status says, so an error can stand above the rows of a result that the
    // state still holds. With no result the list is empty and the rows go away.
    const QList<NearbySourceInfo> found = nearby ? nearby->sources : QList<NearbySourceInfo>();
    // Runs parallel to found: added[i] belongs to found[i], and rebuildRows indexes both lists
    // with the same number.
    QList<bool> added;
    for (const NearbySourceInfo &source : found)
        added.append(NearbyState::isAdded(source.url, sources));
    rebuildRows(found, added);
    // Has to come after rebuildRows, so that buttons just built also get the current state. Rows
    // that show the pill have no button, hence the null test.
    for (const Row &row : std::as_const(m_rows)) {
        if (row.add)
            row.add->setEnabled(!state.adding());
    }
    m_refresh->setEnabled(!state.loading());
    m_addAddress->setEnabled(!state.adding());

    // Only failures appear here; any other notice empties and hides the line. The notice is read
    // only when this is true, which also proves that there is one.
    const bool failed = state.notice() && state.noticeIsFailure();
    m_notice->setText(failed ? *state.notice() : QString());
    m_notice->setVisible(failed);
}

void NearbyPanel::rebuildRows(const QList<NearbySourceInfo> &sources, const QList<bool> &added)
{
    // A row depends on its source and its added flag, so both are compared. When the second of
    // three sources becomes added, the sources are equal but the flag at index 1 differs, and all
    // three rows are built again.
    bool same = sources.size() == m_rows.size();
    for (qsizetype i = 0; same && i < sources.size(); ++i)
        same = m_rows[i].source == sources[i] && m_rows[i].added == added[i];
    if (same)
        return;
    for (const Row &row : std::as_const(m_rows)) {
        // The name's parent is the line widget that holds the whole row, so deleting that one
        // widget also deletes the texts and the button or pill.
        row.name->parentWidget()->hide();
        row.name->parentWidget()->deleteLater();
    }
    m_rows.clear();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        Row row;
        row.source = sources[i];
        row.added = added[i];
        auto *line = new QWidget(m_rowBox);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        row.name = new OrvyText(row.source.name, kNameLook, OrvyText::Mode::Elide);
        row.url = new OrvyText(row.source.url, kUrlLook, OrvyText::Mode::Elide);
        texts->addWidget(row.name);
        texts->addWidget(row.url);
        // Putting the inner layout into the line's layout makes the line the parent of both texts.
        // The clean-up above finds the line through that parent.
        layout->addLayout(texts, 1);
        if (row.added) {
            row.addedPill
                = new OrvyPill(T(QStringLiteral("dl.nearbyAdded")), &OrvyColors::ok, false);
            layout->addWidget(row.addedPill, 0, Qt::AlignVCenter);
        } else {
            row.add = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("dl.nearbyAdd")));
            // Several rows say "Add": a reader also hears which source.
            row.add->setAccessibleDescription(row.source.name + QStringLiteral(" · ")
                                              + row.source.url);
            // The lambda keeps its own copy of the source, because row is local to this pass of
            // the loop and is gone by the time of a click.
            const NearbySourceInfo source = row.source;
            connect(row.add, &QPushButton::clicked, this,
                    [this, source] { Q_EMIT addClicked(source); });
            layout->addWidget(row.add, 0, Qt::AlignVCenter);
        }
        m_rowColumn->addWidget(line);
        m_rows.append(row);
    }
    // An empty box would still be an item in the column, so it is shown only when it has rows.
    m_rowBox->setVisible(!m_rows.isEmpty());
}

} // namespace orvy
