#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace orvy {

// The settings cards in one column, or from 960 wide on in two columns of
// equal width: the cards at even positions on the left, the others on the
// right, each column from the top down. Tab and screen readers go through the
// cards in the order they stand.
class SettingsColumns : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 960;
    static constexpr int kGap = 16;

    explicit SettingsColumns(const QList<QWidget *> &cards, QWidget *parent = nullptr);

    int columnCount() const { return m_columns; }
    // The cards of a column, top down.
    QList<QWidget *> column(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    QList<QWidget *> m_cards;
    QWidget *m_leftBox;
    QWidget *m_rightBox;
    QVBoxLayout *m_left;
    QVBoxLayout *m_right;
    int m_columns = 0;
};

} // namespace orvy
