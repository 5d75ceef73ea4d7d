#pragma once

#include "core/api/records.h"
#include "widgets/components/orvy_card.h"

#include <QList>
#include <QString>

namespace orvy {

class IdentityBlock;
class OrvyFieldRow;
class SplitOrStack;

// The first card of the about page: the identity block and the six detail
// rows, side by side (4 : 5, 32 apart) when the card has 720 or more inside
// its padding, else one above the other with a divider.
class VersionCard : public OrvyCard
{
    Q_OBJECT
public:
    static constexpr int kPadding = 24;
    static constexpr int kSideBySideFrom = 720;

    // `gitServiceHandle` is the configured value of the Git service row.
    VersionCard(const AboutInfo &info, const QString &gitServiceHandle, QWidget *parent = nullptr);

    IdentityBlock *identity() const { return m_identity; }
    SplitOrStack *blocks() const { return m_blocks; }
    const QList<OrvyFieldRow *> &detailRows() const { return m_rows; }

private:
    IdentityBlock *m_identity;
    SplitOrStack *m_blocks;
    QList<OrvyFieldRow *> m_rows;
};

} // namespace orvy
