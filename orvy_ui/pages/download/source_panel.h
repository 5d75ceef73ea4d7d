#pragma once

#include "core/api/records.h"

#include <QList>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace orvy {

class SourceTile;

// The source column's card: its title and hint, one tile per source in the
// backend's order, and the button that reloads everything. Tiles are built
// again only when the list itself changes, so a new selection or a poll
// keeps the keyboard focus where it was.
class SourcePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 268;

    explicit SourcePanel(QWidget *parent = nullptr);

    void setSources(const QList<SourceInfo> &sources, const std::optional<QString> &selectedId);
    const QList<SourceTile *> &tiles() const { return m_tiles; }
    QPushButton *refreshButton() const { return m_refresh; }

Q_SIGNALS:
    void sourceClicked(const QString &sourceId);
    void refreshClicked();

private:
    QWidget *m_tileBox;
    QVBoxLayout *m_tileColumn;
    QList<SourceTile *> m_tiles;
    QList<SourceInfo> m_shown;
    QPushButton *m_refresh;
};

} // namespace orvy
