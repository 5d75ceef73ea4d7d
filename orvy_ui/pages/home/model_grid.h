#pragma once

#include "core/api/records.h"
#include "pages/common/card_grid.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace orvy {

class ImageLoadQueue;
class ModelCard;

// The installed models as a grid of model cards. Cards are built only near
// the screen and covers fetched only for built cards, a few at a time; a
// model whose record has not changed keeps its card (and its cover) across
// reloads.
class ModelGrid : public CardGrid
{
    Q_OBJECT
public:
    using CoverUrlOf = std::function<QString(const ModelInfo &)>;

    explicit ModelGrid(QWidget *parent = nullptr);

    void setModels(const QList<ModelInfo> &models, CoverUrlOf coverUrlOf);
    const QList<ModelInfo> &models() const { return m_models; }
    ModelCard *card(int index) const;
    ImageLoadQueue *coverQueue() const { return m_covers; }

Q_SIGNALS:
    void launchRequested(const QString &id);
    void presentRequested(const QString &id);
    void openRequested(const QString &id);
    void deleteRequested(const QString &id);

private:
    QWidget *makeCard(int index, QWidget *parent);

    QList<ModelInfo> m_models;
    QList<QUrl> m_coverUrls;
    ImageLoadQueue *m_covers;
};

} // namespace orvy
