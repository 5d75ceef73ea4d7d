#pragma once

#include <QWidget>

namespace orvy {

// A box set into a card: `surfaceAlt`, rounded, with a one-pixel `line`
// border. Its children (figures, a captcha question) are laid out inside it.
class InsetPanel : public QWidget
{
    Q_OBJECT
public:
    explicit InsetPanel(qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
};

} // namespace orvy
