/*
 * Shows and edits how models are shared with the room, working from ShareState. The switch and the
 * name field send their changes there, and its changed signal runs redraw() directly, in addition
 * to the calls the page makes. So redraw() must cope with a share that is still loading, failed or
 * empty, and it locks the controls in those cases and while the state is busy.
 */
#include "pages/settings/share_card.h"

#include "core/i18n.h"
#include "core/pages/share_state.h"
#include "pages/settings/setting_row.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_switch.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace orvy {

namespace {

// The longest room name the backend keeps, in bytes of UTF-8; the field stops
// at as many characters, and the backend judges the bytes.
constexpr int kNameLength = 63;

} // namespace

ShareCard::ShareCard(SettingsState *settings, ShareState *share, QWidget *parent)
    : SettingsCard(settings, T(QStringLiteral("share.title")), parent)
    , m_share(share)
{
    lines()->addWidget(new OrvyHint(T(QStringLiteral("share.desc"))));
    m_switch = new OrvySwitch;
    lines()->addWidget(
        new SettingRow(T(QStringLiteral("share.switch")), m_switch, SettingRow::Fit::Right, false));
    m_status = new OrvyText(QString(), { 12, QFont::Normal, 0, 1.5, &OrvyColors::muted });
    lines()->addWidget(m_status);
    m_name = new QLineEdit;
    // The limit counts UTF-16 units, not bytes: 63 times "é" fits the field but takes 126 bytes in
    // UTF-8.
    m_name->setMaxLength(kNameLength);
    lines()->addWidget(
        new SettingRow(T(QStringLiteral("share.name")), m_name, SettingRow::Fit::Fill, false));

    m_addressBox = new QWidget;
    auto *addresses = new QVBoxLayout(m_addressBox);
    addresses->setContentsMargins(0, 0, 0, 0);
    addresses->setSpacing(4);
    m_addressTitle = new OrvyText(T(QStringLiteral("share.addresses")),
                                  { 13, QFont::Normal, 0, 1.55, &OrvyColors::ink });
    addresses->addWidget(m_addressTitle);
    lines()->addWidget(m_addressBox);
    m_addressBox->hide();

    m_notice = new OrvyText(QString(), { 12, QFont::Normal, 0, 1.5, &OrvyColors::danger });
    m_notice->hide();
    lines()->addWidget(m_notice);

    connect(m_switch, &OrvySwitch::clicked, share, &ShareState::setEnabled);
    // This signal also comes when Enter is pressed in an unedited field, so rename() can be handed
    // the name it already has, or an empty one.
    connect(m_name, &QLineEdit::editingFinished, this, &ShareCard::saveName);
    connect(share, &ShareState::changed, this, &ShareCard::redraw);
}

void ShareCard::saveName()
{
    m_share->rename(m_name->text());
}

void ShareCard::redraw()
{
    const bool ready = m_share->body() == PageBody::Content;
    m_switch->setChecked(m_share->shownEnabled());
    m_switch->setEnabled(ready && !m_share->busy());
    m_name->setEnabled(ready && !m_share->busy());
    // The field keeps what is being typed; it takes the stored name only
    // while it is not being edited.
    if (ready && !m_name->hasFocus() && m_name->text() != m_share->share()->name)
        m_name->setText(m_share->share()->name);

    switch (m_share->body()) {
    case PageBody::Loading:
        m_status->setText(T(QStringLiteral("common.loading")));
        m_status->setColour(&OrvyColors::muted);
        break;
    case PageBody::Error:
        m_status->setText(m_share->error().value_or(QString()));
        m_status->setColour(&OrvyColors::danger);
        break;
    // Empty shares the status line with Content, but the switch and the name field stay disabled
    // for it, since ready is true for Content alone.
    case PageBody::Empty:
    case PageBody::Content:
        m_status->setText(m_share->statusText());
        m_status->setColour(m_share->statusIsFailure() ? &OrvyColors::danger : &OrvyColors::muted);
        break;
    }

    const QStringList addresses = m_share->addresses();
    // Rebuilding only for a changed list lets a selection the user has made in an address survive
    // other redraws.
    if (addresses != m_shownAddresses) {
        m_shownAddresses = addresses;
        // Deleting a widget also takes it out of its layout. The title is not in this list, so it
        // stays first and the new addresses follow it.
        qDeleteAll(m_addresses);
        m_addresses.clear();
        for (const QString &address : addresses) {
            auto *text = new OrvyText(address, { 13, QFont::DemiBold, 0, 1.5, &OrvyColors::ink });
            text->setSelectable(true);
            m_addressBox->layout()->addWidget(text);
            m_addresses.append(text);
        }
    }
    // The title goes with the box: when two addresses become none, both texts are deleted and the
    // whole box is hidden.
    m_addressBox->setVisible(!addresses.isEmpty());

    // Only a failure is shown here; a notice of success leaves the line hidden. The notice is
    // dereferenced below only when this test has found one.
    const bool failed = m_share->notice() && m_share->noticeIsFailure();
    m_notice->setText(failed ? *m_share->notice() : QString());
    m_notice->setVisible(failed);
}

} // namespace orvy
