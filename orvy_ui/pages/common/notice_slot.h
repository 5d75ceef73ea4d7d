#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace orvy {

class OrvyMessage;

// Where a page shows its notice: an OrvyMessage with the notice as its title,
// an information symbol in `warn`, nothing else. Shown whenever a notice is
// set, even an empty one; takes no room otherwise.
class NoticeSlot : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeSlot(QWidget *parent = nullptr);

    void setNotice(const std::optional<QString> &notice);
    std::optional<QString> notice() const { return m_notice; }
    OrvyMessage *message() const { return m_message; }

private:
    std::optional<QString> m_notice;
    OrvyMessage *m_message = nullptr;
};

} // namespace orvy
