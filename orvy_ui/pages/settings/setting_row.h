#pragma once

#include <QString>
#include <QWidget>

namespace orvy {

class OrvyText;

// One line of a settings card: the label at the left, then the control, and
// optionally a value text at the right end. A control that fills takes the
// width between them (a list, a slider); one that does not (a switch) stands
// at the right end. The control is named after the label for screen readers.
class SettingRow : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { Fill, Right };

    SettingRow(const QString &label, QWidget *control, Fit fit, bool withValue,
               QWidget *parent = nullptr);

    OrvyText *labelText() const { return m_label; }
    // The value text at the right end, or null when the row has none.
    OrvyText *valueText() const { return m_value; }
    QWidget *control() const { return m_control; }

private:
    OrvyText *m_label = nullptr;
    OrvyText *m_value = nullptr;
    QWidget *m_control;
};

} // namespace orvy
