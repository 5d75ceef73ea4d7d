/*
 * Lays out a long list of cards and keeps widgets just for those near the visible part. setCards
 * measures the cards through the height callback, rowsFor turns heights into row positions, and
 * syncBuilt compares each row with wantedBand to build or drop widgets. m_keys, m_heights and
 * m_built are parallel lists indexed by card, and m_rows is valid for the width in m_rowsWidth.
 * After a width change relayout must run before syncBuilt, which reads m_rows.
 */
#include "pages/common/card_grid.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace orvy {

CardGrid::CardGrid(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CardGrid::~CardGrid()
{
    if (QAbstractScrollArea *scrollArea = area())
        scrollArea->viewport()->removeEventFilter(this);
}

QAbstractScrollArea *CardGrid::area() const
{
    // qobject_cast asks the object's own metaObject(), which a widget inside
    // ~QWidget answers as a plain QWidget.
    return qobject_cast<QAbstractScrollArea *>(m_area.data());
}

void CardGrid::setCards(const QStringList &keys, Factory factory, HeightOf heightOf)
{
    // Built cards whose key carries on keep their widget.
    QHash<QString, QWidget *> reusable;
    for (int i = 0; i < m_built.size(); ++i) {
        if (m_built[i])
            reusable.insert(m_keys[i], m_built[i]);
    }
    m_keys = keys;
    m_factory = std::move(factory);
    m_heightOf = std::move(heightOf);
    m_heights.clear();
    m_heights.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        m_heights.append(m_heightOf ? m_heightOf(i) : 0);
    m_built = QList<QPointer<QWidget>>(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        // take() removes the entry, so what the hash still holds after this loop are the cards
        // whose key is not in the new list.
        if (QWidget *card = reusable.take(keys[i]))
            m_built[i] = card;
    }
    for (QWidget *card : std::as_const(reusable))
        dropCard(card);
    // Forces relayout to compute the rows again: the width may be the same as before, but the
    // heights are new.
    m_rowsWidth = -1;
    relayout();
    updateGeometry();
    watchScrollArea();
    syncBuilt();
}

void CardGrid::setOverscan(int pixels)
{
    m_overscan = pixels;
    syncBuilt();
}

QWidget *CardGrid::cardAt(int index) const
{
    return index >= 0 && index < m_built.size() ? m_built[index].data() : nullptr;
}

QList<int> CardGrid::builtIndexes() const
{
    QList<int> out;
    for (int i = 0; i < m_built.size(); ++i) {
        if (m_built[i])
            out << i;
    }
    return out;
}

QRect CardGrid::cardRect(int index) const
{
    if (index < 0 || index >= m_keys.size())
        return {};
    const CardGridMetrics grid = metrics();
    const int row = index / grid.columns;
    // m_rows may still belong to an earlier width; with fewer columns now, the row number can run
    // past its end.
    if (row >= m_rows.tops.size())
        return {};
    return QRect(grid.left(index % grid.columns), m_rows.tops[row], grid.cardWidth,
                 m_heights[index]);
}

CardGrid::Rows CardGrid::rowsFor(int width) const
{
    Rows rows;
    const int columns = CardGridMetrics::forWidth(width).columns;
    for (int first = 0; first < m_heights.size(); first += columns) {
        int tallest = 0;
        for (int i = first; i < std::min<int>(first + columns, m_heights.size()); ++i)
            tallest = std::max(tallest, m_heights[i]);
        // Spacing goes between rows, not after the last. Heights 100, 140, 80 in two columns give
        // a first row at 0, 140 high, a second at 140 + kSpacing, and a total of 220 + kSpacing.
        if (!rows.tops.isEmpty())
            rows.total += CardGridMetrics::kSpacing;
        rows.tops << rows.total;
        rows.heights << tallest;
        rows.total += tallest;
    }
    return rows;
}

int CardGrid::heightForWidth(int width) const
{
    if (width == m_rowsWidth)
        return m_rows.total;
    return rowsFor(width).total;
}

QSize CardGrid::sizeHint() const
{
    return { CardGridMetrics::kMinCardWidth, heightForWidth(width()) };
}

void CardGrid::relayout()
{
    if (m_rowsWidth != width()) {
        const int before = m_rows.total;
        m_rows = rowsFor(width());
        m_rowsWidth = width();
        // Reported just when the total differs, so a resize that leaves the height alone does not
        // set off another layout pass.
        if (m_rows.total != before)
            updateGeometry();
    }
    for (int i = 0; i < m_built.size(); ++i) {
        if (m_built[i])
            m_built[i]->setGeometry(cardRect(i));
    }
}

void CardGrid::watchScrollArea()
{
    // The nearest enclosing scroll area is looked up once. showEvent tries again, since the grid
    // may be put into one after setCards; the QPointer turns null if the area is deleted.
    if (m_area)
        return;
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
            m_area = area;
            area->viewport()->installEventFilter(this);
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &CardGrid::syncBuilt);
            return;
        }
    }
}

QRect CardGrid::wantedBand() const
{
    QAbstractScrollArea *scrollArea = area();
    // Without a scroll area the whole grid is the band, so the cards in all its visible rows get
    // built.
    if (!scrollArea)
        return rect();
    QWidget *viewport = scrollArea->viewport();
    // The viewport in grid coordinates. Scrolled 500 down with a viewport 600 high, it spans 500
    // to 1100; the default margin widens that to −100 to 1700, then it is cut to the grid.
    const QRect visible(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    const int margin = m_overscan >= 0 ? m_overscan : viewport->height();
    return visible.adjusted(0, -margin, 0, margin).intersected(rect());
}

void CardGrid::syncBuilt()
{
    // Building a card can resize things, which comes back here.
    if (m_syncing || !m_factory)
        return;
    m_syncing = true;
    const QRect band = wantedBand();
    const CardGridMetrics grid = metrics();
    bool changed = false;
    for (int row = 0; row < m_rows.tops.size(); ++row) {
        // QRect::bottom() is the last pixel inside, hence the + 1 for the true lower edge. An
        // empty band wants no row, so the built cards are dropped.
        const bool wanted = !band.isEmpty() && m_rows.tops[row] < band.bottom() + 1
            && m_rows.tops[row] + m_rows.heights[row] > band.top();
        for (int i = row * grid.columns; i < std::min<int>((row + 1) * grid.columns, m_keys.size());
             ++i) {
            if (wanted && !m_built[i]) {
                QWidget *card = m_factory(i, this);
                // Placed before it is shown, so the card does not appear first at the wrong spot.
                card->setGeometry(cardRect(i));
                card->show();
                m_built[i] = card;
                changed = true;
            } else if (!wanted && m_built[i]) {
                dropCard(m_built[i]);
                m_built[i] = nullptr;
                changed = true;
            }
        }
    }
    // Cleared before the signal, so a slot that leads back here can sync again.
    m_syncing = false;
    if (changed)
        Q_EMIT builtChanged();
}

void CardGrid::dropCard(QWidget *card)
{
    // Later, not now: the card may be the one whose click led here.
    card->hide();
    card->deleteLater();
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
    syncBuilt();
}

void CardGrid::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A move shifts the visible band but not the rows, so no relayout is needed.
    syncBuilt();
}

void CardGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchScrollArea();
    syncBuilt();
}

bool CardGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The area may be half destroyed: ~QWidget sends a leave event through here.
    QAbstractScrollArea *scrollArea = area();
    // A viewport resize changes the band even when the grid keeps its own size.
    if (scrollArea && watched == scrollArea->viewport() && event->type() == QEvent::Resize)
        syncBuilt();
    return QWidget::eventFilter(watched, event);
}

} // namespace orvy
