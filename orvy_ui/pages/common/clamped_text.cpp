/*
 * Lays the whole text out afresh for a given width and, when it needs more lines than allowed,
 * keeps the lines before the last permitted one and elides the rest of the text into a single
 * line. A resize repeats this from m_full, not from the text on show, so a widened box gets back
 * words that a narrower one cut.
 */
#include "pages/common/clamped_text.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace orvy {

ClampedText::ClampedText(const QString &text, const OrvyTextLook &look, int maxLines,
                         QWidget *parent)
    : OrvyText(text, look, Mode::Wrap, parent)
    , m_full(text)
    , m_maxLines(qMax(1, maxLines))
{
    setAccessibleDescription(text);
}

QString ClampedText::clampedAt(int width) const
{
    if (width <= 0 || m_full.isEmpty())
        return m_full;
    // The same breaking rules as the paragraph itself uses.
    QTextLayout layout(m_full, look().font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    int lines = 0;
    bool more = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // With m_maxLines 2, the third valid line sets more, while lastStart still holds the start
        // of the second, where the cut begins.
        if (lines == m_maxLines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        lastStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    if (!more)
        return m_full;
    const QFontMetricsF metrics(look().font());
    // Newlines inside the cut line would start a line of their own.
    QString rest = m_full.mid(lastStart);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return m_full.left(lastStart) + metrics.elidedText(rest, Qt::ElideRight, width - 1);
}

void ClampedText::resizeEvent(QResizeEvent *event)
{
    OrvyText::resizeEvent(event);
    setText(clampedAt(width()));
}

} // namespace orvy
