#pragma once

#include "widgets/components/orvy_text.h"

namespace orvy {

// A paragraph cut to at most `maxLines` lines, the last ending in an ellipsis
// when the text goes on: descriptions on cards, whose boxes have a fixed
// height so that cards of one row line up. The whole text stays available to
// screen readers as the description.
class ClampedText : public OrvyText
{
    Q_OBJECT
public:
    ClampedText(const QString &text, const OrvyTextLook &look, int maxLines,
                QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    // The text as it is shown at `width`.
    QString clampedAt(int width) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_full;
    int m_maxLines;
};

} // namespace orvy
