#include "pages/settings/settings_columns.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orvy {

SettingsColumns::SettingsColumns(const QList<QWidget *> &cards, QWidget *parent)
    : QWidget(parent)
    , m_cards(cards)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    // The columns ignore how wide their cards would like to be (a long hint
    // would ask for its whole length on one line), so they share the width
    // equally and the cards wrap inside.
    m_leftBox = new QWidget(this);
    m_rightBox = new QWidget(this);
    for (QWidget *box : { m_leftBox, m_rightBox }) {
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kGap);
        row->addWidget(box, 1);
    }
    m_left = static_cast<QVBoxLayout *>(m_leftBox->layout());
    m_right = static_cast<QVBoxLayout *>(m_rightBox->layout());
    arrange(1);
}

QList<QWidget *> SettingsColumns::column(int index) const
{
    QVBoxLayout *layout = index == 0 ? m_left : m_right;
    QList<QWidget *> out;
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *widget = layout->itemAt(i)->widget())
            out << widget;
    }
    return out;
}

void SettingsColumns::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= kTwoColumnWidth ? 2 : 1);
}

void SettingsColumns::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QVBoxLayout *column : { m_left, m_right }) {
        while (QLayoutItem *item = column->takeAt(0))
            delete item;
    }
    for (int i = 0; i < m_cards.size(); ++i)
        (columns == 2 && i % 2 == 1 ? m_right : m_left)->addWidget(m_cards[i]);
    // The stretches keep the cards at the top of their column.
    m_left->addStretch(1);
    m_right->addStretch(1);
    m_rightBox->setVisible(columns == 2);
}

} // namespace orvy
