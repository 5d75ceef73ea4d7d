/*
 * Cuts a model's name down to its first grapheme cluster, falling back to one QChar if no boundary
 * is found.
 */
#include "core/pages/model_cover_rules.h"

#include <QTextBoundaryFinder>

namespace orvy {

QString modelInitial(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("◎");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return end > 0 ? name.left(end) : name.left(1);
}

} // namespace orvy
