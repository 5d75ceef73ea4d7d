#pragma once

#include "widgets/components/orvy_text.h"

namespace orvy {

// One paragraph of explanatory text: `faint`, 12, line height 1.6, wrapped.
class OrvyHint : public OrvyText
{
    Q_OBJECT
public:
    explicit OrvyHint(const QString &text, QWidget *parent = nullptr);
};

} // namespace orvy
