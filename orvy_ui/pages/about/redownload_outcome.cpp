#include "pages/about/redownload_outcome.h"

#include "accessibility/accessible_factory.h"
#include "accessibility/announce.h"
#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_text.h"

#include <QHBoxLayout>

namespace orvy {

RedownloadOutcome::RedownloadOutcome(const QString &message, bool ok, QWidget *parent)
    : QWidget(parent)
    , m_ok(ok)
{
    setAccessibleRole(this, ok ? QAccessible::Notification : QAccessible::AlertMessage);
    setAccessibleName(message);
    announceWhenShown(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_symbol = new OrvyIconLabel(ok ? QStringLiteral("verified") : QStringLiteral("error"), 16,
                                 ok ? &OrvyColors::ok : &OrvyColors::danger, this);
    // Aligned with the first line of the message (13 × 1.5 high).
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_message = new OrvyText(
        message,
        OrvyTextLook { 13, QFont::Normal, 0, 1.5, ok ? &OrvyColors::muted : &OrvyColors::danger },
        OrvyText::Mode::Wrap, this);
    // A path or a checksum in the message can be copied into a report.
    m_message->setSelectable(true);
    row->addWidget(m_message, 1, Qt::AlignTop);
}

} // namespace orvy
