#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace orvy {

// The outlined re-download button. Idle it shows the refresh symbol and
// `about.redownload`; busy it is disabled and shows a turning arc in place of
// the symbol with `about.redownloading`. The arc is the button's own icon, so
// the style places it exactly where the symbol was and nothing shifts.
class RedownloadButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 18;

    explicit RedownloadButton(QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The arc turns only while the button is busy and on screen.
    bool isAnimating() const { return m_frames.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateAnimation();

    bool m_busy = false;
    QIcon m_idleIcon;
    QIcon m_busyIcon;
    std::shared_ptr<QElapsedTimer> m_clock;
    QTimer m_frames;
};

} // namespace orvy
