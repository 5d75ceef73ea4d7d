#pragma once

#include <QString>
#include <QWidget>

namespace orvy {

class OrvyText;

// A big value (20, semibold) with its caption 4 below, aligned left.
class OrvyMetric : public QWidget
{
    Q_OBJECT
public:
    OrvyMetric(const QString &value, const QString &label, QWidget *parent = nullptr);

    OrvyText *valueText() const { return m_value; }
    OrvyText *labelText() const { return m_label; }

private:
    OrvyText *m_value;
    OrvyText *m_label;
};

} // namespace orvy
