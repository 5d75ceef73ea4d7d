#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace orvy {

class OrvyPageHeader;
class OrvyPill;

// The top of the settings page: title, subtitle and, once an action has left
// one, the notice at the right: in a success pill with a check mark, or in a
// danger pill with an error mark when it tells of a failure. The header
// is made again when the notice changes, since its parts are fixed when made.
class SettingsHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsHeader(QWidget *parent = nullptr);

    void setNotice(const std::optional<QString> &notice, bool failure = false);
    OrvyPageHeader *header() const { return m_header; }
    // The notice's pill, or null while there is no notice.
    OrvyPill *noticePill() const { return m_pill; }

private:
    void build();

    std::optional<QString> m_notice;
    bool m_failure = false;
    OrvyPageHeader *m_header = nullptr;
    OrvyPill *m_pill = nullptr;
};

} // namespace orvy
