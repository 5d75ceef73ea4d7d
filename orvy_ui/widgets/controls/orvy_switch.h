#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace orvy {

// An on/off switch in the material shape: a 52×32 capsule track whose thumb
// grows and slides to the right when on. Checkable; Space, Enter and Return
// toggle it from the keyboard, and the arrow keys set it off (left) or on
// (right). Colours come from the theme at paint time.
class OrvySwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit OrvySwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 52, 32 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // 0 (off) to 1 (on); moves with the animation.
    qreal thumbPosition() const { return m_position; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void checkStateSet() override;
    void nextCheckState() override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void animateTo(bool on);

    qreal m_position = 0;
    bool m_hovered = false;
    QVariantAnimation m_animation;
};

} // namespace orvy
