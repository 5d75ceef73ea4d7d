/*
 * Stacks a value over its caption in a vertical layout, both as text widgets in elide mode.
 */
#include "widgets/components/orvy_metric.h"

#include "widgets/components/orvy_text.h"

#include <QVBoxLayout>

namespace orvy {

OrvyMetric::OrvyMetric(const QString &value, const QString &label, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_value = new OrvyText(value, { 20, QFont::DemiBold, -0.2, 1.2, &OrvyColors::ink },
                           OrvyText::Mode::Elide);
    m_label = new OrvyText(label, { 12, QFont::Normal, 0, 1.4, &OrvyColors::faint },
                           OrvyText::Mode::Elide);
    column->addWidget(m_value);
    column->addWidget(m_label);
    // The fixed vertical policy holds the widget at its hinted height, so spare height in a page
    // cannot spread the value and caption apart.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace orvy
