#pragma once

#include "widgets/orvy_outcome.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace orvy {

class OrvyMessage;

// Where a page shows its notice: an OrvyMessage with the notice as its title.
// A success shows a check mark in `ok` and reads as a status; a failure an
// error mark in `danger`, reads as an alert and may carry the button of what
// to do next; a plain notice an information symbol in `warn`. Shown whenever
// a notice is set, even an empty one; takes no room otherwise.
class NoticeSlot : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeSlot(QWidget *parent = nullptr);

    // `actionText` names the button of the next step; empty for none.
    void setNotice(const std::optional<QString> &notice, OrvyOutcome outcome = OrvyOutcome::None,
                   const QString &actionText = QString());
    std::optional<QString> notice() const { return m_notice; }
    OrvyOutcome outcome() const { return m_outcome; }
    OrvyMessage *message() const { return m_message; }

Q_SIGNALS:
    // The next step's button was pressed.
    void actionClicked();

private:
    std::optional<QString> m_notice;
    OrvyOutcome m_outcome = OrvyOutcome::None;
    QString m_actionText;
    OrvyMessage *m_message = nullptr;
};

} // namespace orvy
