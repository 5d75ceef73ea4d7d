#pragma once

#include "theme/orvy_color_ref.h"

#include <QString>
#include <QWidget>

namespace orvy {

class OrvyText;

// One line of a key-value list: the label in a 132-wide column (it wraps there
// rather than pushing the value aside), the value in the rest, both aligned at
// the top, 6 above and below. A selectable value can be selected and copied.
class OrvyFieldRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 132;

    OrvyFieldRow(const QString &label, const QString &value, bool selectable,
                 const OrvyColorRef &valueColor = &OrvyColors::ink, QWidget *parent = nullptr);

    OrvyText *labelText() const { return m_label; }
    OrvyText *valueText() const { return m_value; }

private:
    OrvyText *m_label;
    OrvyText *m_value;
};

} // namespace orvy
