#pragma once

#include <QWidget>

namespace orvy {

class OrvyHint;
class OrvySegmentedButtons;
class OrvyText;
class SettingsState;

// The appearance card's display lines: the contrast (standard or high, for
// projectors) and the display size, with the note that a size other than the
// one the window was made with takes effect at the next start.
class DisplayBlock : public QWidget
{
    Q_OBJECT
public:
    explicit DisplayBlock(SettingsState *state, QWidget *parent = nullptr);

    OrvySegmentedButtons *contrastChoice() const { return m_contrast; }
    OrvySegmentedButtons *sizeChoice() const { return m_size; }
    OrvyText *restartNote() const { return m_note; }
    void redraw();

private:
    SettingsState *m_state;
    OrvySegmentedButtons *m_contrast;
    OrvySegmentedButtons *m_size;
    OrvyText *m_note;
};

} // namespace orvy
