#pragma once

#include <QString>
#include <QWidget>

namespace orvy {

class OrvyIconLabel;
class OrvyText;

// The outcome of the last re-download under the buttons: a verified seal in
// `ok` with the message in `muted`, or an error symbol with the message, both
// in `danger`. Readers hear it the moment it appears, a failure as an alert.
class RedownloadOutcome : public QWidget
{
    Q_OBJECT
public:
    RedownloadOutcome(const QString &message, bool ok, QWidget *parent = nullptr);

    bool isOk() const { return m_ok; }
    OrvyIconLabel *symbol() const { return m_symbol; }
    OrvyText *messageText() const { return m_message; }

private:
    bool m_ok;
    OrvyIconLabel *m_symbol;
    OrvyText *m_message;
};

} // namespace orvy
