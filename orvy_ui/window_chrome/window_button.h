#pragma once

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace orvy {

// One of the title bar's window buttons: a 40×38 box with a centred symbol
// that tints on hover (red for close, neutral for the others).
class OrvyWindowButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Symbol { Minimize, Maximize, Close };

    OrvyWindowButton(Symbol symbol, const QString &tooltip, std::function<void()> onTap,
                     bool danger, QWidget *parent = nullptr);

    // The tooltip, which is also the name a screen reader says.
    void setLabel(const QString &label);

    bool hovered() const { return m_hovered; }
    bool danger() const { return m_danger; }
    Symbol symbol() const { return m_symbol; }

    // The colours for the current hover state, read from the tokens now.
    QColor backgroundColour() const;
    QColor symbolColour() const;

    QSize sizeHint() const override { return { 40, 38 }; }

    static constexpr int kAnimationMs = 110;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool hovered);

    Symbol m_symbol;
    bool m_danger;
    bool m_hovered = false;
    // 0 = resting colours, 1 = hover colours; the tokens are blended at paint
    // time so a theme change mid-animation still draws the right colours.
    double m_hoverAmount = 0;
    QVariantAnimation *m_animation;
};

} // namespace orvy
