/*
 * Assembles a card from an identity block and a column of label and value rows, and leaves their
 * arrangement to a SplitOrStack. Everything is built once in the constructor, with the translated
 * texts looked up at that time. Both halves are created without a parent here and adopted by the
 * SplitOrStack, which sits in the card's child widget.
 */
#include "pages/about/version_card.h"

#include "core/i18n.h"
#include "pages/about/identity_block.h"
#include "pages/about/split_or_stack.h"
#include "widgets/components/orvy_field_row.h"

#include <QVBoxLayout>

namespace orvy {

namespace {

OrvyCard::Options cardOptions()
{
    OrvyCard::Options options;
    options.padding = QMargins(VersionCard::kPadding, VersionCard::kPadding, VersionCard::kPadding,
                               VersionCard::kPadding);
    options.clip = false;
    return options;
}

// A value the configuration left out reads as a dash rather than a gap.
QString orDash(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("—") : value;
}

} // namespace

VersionCard::VersionCard(const AboutInfo &info, const QString &gitServiceHandle, QWidget *parent)
    : OrvyCard(new QWidget, cardOptions(), parent)
{
    m_identity = new IdentityBlock(info.appName, info.version);

    auto *details = new QWidget;
    auto *rows = new QVBoxLayout(details);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QList<QPair<QString, QString>> fields {
        { T(QStringLiteral("set.platform")), info.platform },
        { T(QStringLiteral("about.architecture")), T(QStringLiteral("about.architectureValue")) },
        { T(QStringLiteral("about.sourceLanguage")), info.sourceLanguage },
        { T(QStringLiteral("about.frontend")), info.frontend },
        { T(QStringLiteral("about.gitService")), orDash(gitServiceHandle) },
        { T(QStringLiteral("set.license")), T(QStringLiteral("set.licenseValue")) },
    };
    for (const auto &[label, value] : fields) {
        auto *row = new OrvyFieldRow(label, value, false, &OrvyColors::ink, details);
        m_rows << row;
        rows->addWidget(row);
    }
    // Spare height goes below the rows, so they stay together at the top.
    rows->addStretch(1);

    SplitOrStack::Shape shape;
    // Compared with the width of the SplitOrStack itself, so with 24 of padding on each side the
    // card needs 768. Gap and shares keep the defaults of Shape.
    shape.sideBySideFrom = kSideBySideFrom;
    m_blocks = new SplitOrStack(m_identity, details, shape, child());
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_blocks);
}

} // namespace orvy
