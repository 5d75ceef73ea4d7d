#include "pages/common/notice_slot.h"

#include "widgets/components/orvy_message.h"

#include <QVBoxLayout>

namespace orvy {

NoticeSlot::NoticeSlot(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

void NoticeSlot::setNotice(const std::optional<QString> &notice)
{
    // Unchanged notices keep their card: redrawing would make it blink.
    if (notice == m_notice && (m_message || !notice))
        return;
    m_notice = notice;
    if (m_message) {
        m_message->hide();
        m_message->deleteLater();
        m_message = nullptr;
    }
    if (notice) {
        OrvyMessage::Content content;
        content.title = *notice;
        content.symbol = QStringLiteral("info");
        content.color = &OrvyColors::warn;
        m_message = new OrvyMessage(content, this);
        m_message->setAccessibleName(*notice);
        layout()->addWidget(m_message);
    }
    setVisible(notice.has_value());
}

} // namespace orvy
