/*
 * Turns a list of models into keys, cover addresses and two callbacks for the base grid, which
 * calls back by index to build a card or learn its height. The models and addresses are kept as
 * parallel lists for those callbacks. Clicks on a card leave the grid as signals that carry the
 * model's id.
 */
#include "pages/home/model_grid.h"

#include "pages/common/image_load_queue.h"
#include "pages/home/model_card.h"

namespace orvy {

namespace {

// Names a card by everything it shows, so only an unchanged model keeps its card.
QString cardKey(const ModelInfo &model, const QUrl &coverUrl)
{
    // Keeps neighbouring fields apart: without it, id "a" with name "bc" and id "ab" with name "c"
    // would give the same text.
    const QChar separator(0x1f);
    return QStringList { model.id,
                         model.name,
                         model.description,
                         model.version,
                         model.author,
                         model.sizeText,
                         model.tags.join(separator),
                         model.hasPreview ? QStringLiteral("1") : QString(),
                         model.directory,
                         coverUrl.toString() }
        .join(separator);
}

} // namespace

ModelGrid::ModelGrid(QWidget *parent)
    : CardGrid(parent)
    , m_covers(new ImageLoadQueue(ImageLoadQueue::kDefaultMaxRunning, this))
{
}

void ModelGrid::setModels(const QList<ModelInfo> &models, CoverUrlOf coverUrlOf)
{
    // Both lists must be filled before setCards, because the callbacks look up models and
    // addresses by index, also when a card is built later.
    m_models = models;
    m_coverUrls.clear();
    QStringList keys;
    keys.reserve(models.size());
    for (const ModelInfo &model : models) {
        // An empty function is allowed and gives every model an empty address.
        const QUrl url(coverUrlOf ? coverUrlOf(model) : QString());
        m_coverUrls << url;
        keys << cardKey(model, url);
    }
    setCards(
        keys, [this](int index, QWidget *parent) { return makeCard(index, parent); },
        [this](int index) { return ModelCard::heightFor(!m_models[index].tags.isEmpty()); });
}

ModelCard *ModelGrid::card(int index) const
{
    // The result is null when there is no card at the index, so callers must check it.
    return qobject_cast<ModelCard *>(cardAt(index));
}

QWidget *ModelGrid::makeCard(int index, QWidget *parent)
{
    const ModelInfo &model = m_models[index];
    auto *card = new ModelCard(model, m_coverUrls[index], m_covers, parent);
    // The id is copied for the lambdas because a card can outlive this list entry: the next
    // setModels replaces m_models, while an unchanged model keeps its card.
    const QString id = model.id;
    connect(card, &ModelCard::launchClicked, this, [this, id] { Q_EMIT launchRequested(id); });
    connect(card, &ModelCard::presentClicked, this, [this, id] { Q_EMIT presentRequested(id); });
    connect(card, &ModelCard::openClicked, this, [this, id] { Q_EMIT openRequested(id); });
    connect(card, &ModelCard::deleteClicked, this, [this, id] { Q_EMIT deleteRequested(id); });
    return card;
}

} // namespace orvy
