#pragma once

#include "core/pages/card_grid_metrics.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

namespace orvy {

// Cards in rows, as many columns as CardGridMetrics gives for the width, each
// card as high as its content and each row as high as its tallest card. Only
// the cards on screen, or within a screen of it, exist as widgets: the grid
// knows every card's height without building it, so a list of hundreds costs
// what one screen of it does. The grid follows the scroll area it sits in.
//
//   grid->setCards(keys, [this](int i, QWidget *parent) { return makeCard(i, parent); },
//                  [this](int i) { return heightOf(i); });
//
// A card whose key is in the next list keeps its widget (and whatever it has
// loaded); the others are dropped.
class CardGrid : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(int index, QWidget *parent)>;
    using HeightOf = std::function<int(int index)>;

    explicit CardGrid(QWidget *parent = nullptr);
    ~CardGrid() override;

    void setCards(const QStringList &keys, Factory factory, HeightOf heightOf);
    // How far beyond the visible part cards are built, in pixels; a screen
    // height when negative (the default).
    void setOverscan(int pixels);

    int count() const { return int(m_keys.size()); }
    CardGridMetrics metrics() const { return CardGridMetrics::forWidth(width()); }
    // The built widget of a card, or null while it is far from the screen.
    QWidget *cardAt(int index) const;
    QList<int> builtIndexes() const;
    QRect cardRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, 0 }; }

Q_SIGNALS:
    // Cards were built or dropped.
    void builtChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Rows
    {
        QList<int> tops;
        QList<int> heights;
        int total = 0;
    };

    Rows rowsFor(int width) const;
    void relayout();
    void watchScrollArea();
    // The scroll area followed, while it is still whole: null once its
    // destructor has begun (a QWidget is all that is left of it then, and
    // ~QWidget still sends events through our filter).
    QAbstractScrollArea *area() const;
    // The part of the grid to build cards for, in its own coordinates.
    QRect wantedBand() const;
    void syncBuilt();
    void dropCard(QWidget *card);

    QStringList m_keys;
    Factory m_factory;
    HeightOf m_heightOf;
    QList<int> m_heights;
    QList<QPointer<QWidget>> m_built;
    Rows m_rows;
    int m_rowsWidth = -1;
    int m_overscan = -1;
    QPointer<QWidget> m_area; // a QAbstractScrollArea when set; see area()
    bool m_syncing = false;
};

} // namespace orvy
