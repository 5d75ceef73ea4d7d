#pragma once

#include "theme/orvy_color_ref.h"

#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

// How a piece of text is set: size in logical pixels, weight, letter spacing
// in pixels, line height as a multiple of the size, and its colour (read when
// it paints).
struct OrvyTextLook
{
    qreal size = 13;
    int weight = QFont::Normal;
    qreal letterSpacing = 0;
    qreal lineHeight = 1.4;
    OrvyColorRef colour;

    QFont font() const;
    int linePx() const;
};

// Text with an exact line height: every line takes size × lineHeight, with the
// glyphs centred in it, whatever the font's own ascent and descent (the Chinese
// fallback face is much taller than the Latin one, and mixed text must not
// jump). Wraps at word boundaries (and inside over-long words such as paths),
// or stays on one line and, optionally, ends in an ellipsis.
class OrvyText : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { SingleLine, Elide, Wrap };

    OrvyText(const QString &text, const OrvyTextLook &look, Mode mode = Mode::Wrap, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    const OrvyTextLook &look() const { return m_look; }
    void setColour(const OrvyColorRef &colour);
    void setAlignment(Qt::Alignment alignment);
    // Lines the text takes at `width` (at least one, even when empty).
    int lineCount(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int naturalWidth() const;

    QString m_text;
    OrvyTextLook m_look;
    Mode m_mode;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

// Text that can be selected with the pointer and copied (with the usual
// context menu). Keeps the look's font and colour; line height comes from the
// rich-text engine.
class OrvySelectableText : public QLabel
{
    Q_OBJECT
public:
    OrvySelectableText(const QString &text, const OrvyTextLook &look, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrvyTextLook m_look;
};
