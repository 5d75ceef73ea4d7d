#pragma once

#include "theme/orvy_color_ref.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <memory>

class QTextLayout;

namespace orvy {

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
//
// Selectable text can be selected with the pointer or Ctrl+A and copied with
// Ctrl+C or the usual context menu.
class OrvyText : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { SingleLine, Elide, Wrap };

    OrvyText(const QString &text, const OrvyTextLook &look, Mode mode = Mode::Wrap,
             QWidget *parent = nullptr);
    ~OrvyText() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    const OrvyTextLook &look() const { return m_look; }
    void setColour(const OrvyColorRef &colour);
    void setAlignment(Qt::Alignment alignment);
    // Lines the text takes at `width` (at least one, even when empty).
    int lineCount(int width) const;

    // Eliding text is never selectable (what is shown is not the text).
    void setSelectable(bool selectable);
    bool isSelectable() const { return m_selectable; }
    QString selectedText() const;
    void selectAll();
    void copy() const;
    // The selection as offsets into the text (equal when nothing is selected);
    // screen readers read and set it too.
    int selectionStart() const { return qMin(m_anchor, m_cursor); }
    int selectionEnd() const { return qMax(m_anchor, m_cursor); }
    void setSelection(int start, int end);
    // Where the character at `offset` is drawn, and the offset drawn at `pos`
    // (both in this widget's coordinates).
    QRect characterRect(int offset) const;
    int offsetAt(const QPoint &pos) const { return cursorAt(pos); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int naturalWidth() const;
    // Lays the text out at `width`, each line in its fixed-height box.
    std::unique_ptr<QTextLayout> layoutAt(int width) const;
    int cursorAt(const QPoint &pos) const;

    QString m_text;
    OrvyTextLook m_look;
    Mode m_mode;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_selectable = false;
    int m_anchor = 0;
    int m_cursor = 0;
};

} // namespace orvy
