/*
 * Shows one message card at a time in a widget that is otherwise hidden. setNotice() compares the
 * notice, outcome and action text with the stored ones and, on a difference, discards the old card
 * and builds a new one whose button reports through actionClicked().
 */
#include "pages/common/notice_slot.h"

#include "widgets/components/orvy_message.h"
#include "widgets/orvy_buttons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

NoticeSlot::NoticeSlot(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

void NoticeSlot::setNotice(const std::optional<QString> &notice, OrvyOutcome outcome,
                           const QString &actionText)
{
    // Unchanged notices keep their card: redrawing would make it blink.
    if (notice == m_notice && outcome == m_outcome && actionText == m_actionText
        && (m_message || !notice))
        return;
    m_notice = notice;
    m_outcome = outcome;
    m_actionText = actionText;
    if (m_message) {
        // Hidden at once because deleteLater() waits for the event loop; until then the old card
        // would take up room beside the new one.
        m_message->hide();
        m_message->deleteLater();
        m_message = nullptr;
    }
    if (notice) {
        OrvyMessage::Content content;
        content.title = *notice;
        content.symbol = QStringLiteral("info");
        content.color = &OrvyColors::warn;
        content.outcome = outcome;
        if (!actionText.isEmpty()) {
            QPushButton *action = orvyButton(OrvyButtonRole::Outlined, actionText);
            connect(action, &QPushButton::clicked, this, &NoticeSlot::actionClicked);
            content.action = action;
        }
        m_message = new OrvyMessage(content, this);
        m_message->setAccessibleName(*notice);
        layout()->addWidget(m_message);
    }
    setVisible(notice.has_value());
}

} // namespace orvy
