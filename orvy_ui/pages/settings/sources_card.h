#pragma once

#include "pages/settings/settings_card.h"

#include <QList>

namespace orvy {

class OrvyPill;
class OrvyText;

// Sources: the model sources the backend reads, each with its state. Nothing
// here can be changed.
class SourcesCard : public SettingsCard
{
    Q_OBJECT
public:
    // One source's line.
    struct Line
    {
        OrvyText *name = nullptr;
        OrvyText *url = nullptr;
        OrvyPill *pill = nullptr;
    };

    explicit SourcesCard(SettingsState *state, QWidget *parent = nullptr);

    const QList<Line> &sourceLines() const { return m_lines; }
    void redraw() override;

private:
    // What the lines were built from: name, address, enabled.
    struct Shown
    {
        QString name;
        QString url;
        bool enabled = false;
        bool operator==(const Shown &) const = default;
    };

    QWidget *m_box;
    QList<Line> m_lines;
    QList<Shown> m_shown;
};

} // namespace orvy
