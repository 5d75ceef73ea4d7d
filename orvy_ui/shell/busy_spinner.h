#pragma once

#include <QWidget>

class QVariantAnimation;

// A small indeterminate circular spinner in the accent colour: a turning arc.
class ShellBusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit ShellBusySpinner(int size = 22, qreal strokeWidth = 2, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    qreal m_stroke;
    qreal m_angle = 0;
    QVariantAnimation *m_turn;
};
