#include "shell/placeholder_page.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "theme/components/orvy_hint.h"
#include "theme/components/orvy_page_header.h"

#include <QVBoxLayout>

namespace orvy {

ShellPlaceholderPage::ShellPlaceholderPage(int index, const QString &titleKey, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    setObjectName(QStringLiteral("placeholder-%1").arg(index));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(0);
    // Pages are built under one language and rebuilt for another, so the
    // texts are looked up once here.
    const bool english = I18n::language() == QStringLiteral("en");
    column->addWidget(new OrvyPageHeader(
        T(titleKey), english ? QStringLiteral("Coming soon.") : QStringLiteral("即将推出。"),
        nullptr, this));
    column->addStretch(1);
}

} // namespace orvy
