/*
 * Shows one swatch for each preset colour, one for a custom colour, and a hint while a refund is
 * possible. The swatches are built once from ThemeColor::presets(); setView() later restyles them
 * by position, so m_presets has to keep that list's order and length. What is selected or
 * affordable is decided by the ThemeCardRules passed in.
 */
#include "pages/user/theme_card.h"
#include "pages/common/card_frame.h"

#include "core/i18n.h"
#include "core/pages/user_texts.h"
#include "core/palette.h"
#include "pages/user/color_swatch.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_wrap_layout.h"

#include <QVBoxLayout>

namespace orvy {

ThemeCard::ThemeCard(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QVBoxLayout;
    content->setSpacing(14);
    auto *title = new OrvySectionTitle(T(QStringLiteral("user.themeColor")),
                                       T(QStringLiteral("user.themeDesc")), nullptr, this);
    title->subtitleText()->setColour(&OrvyColors::muted);
    content->addWidget(title);
    m_refund = new OrvyText(QString(), OrvyTextLook { 12, QFont::Normal, 0, 1.5, &OrvyColors::ok });
    // Hidden explicitly, so it does not appear along with the card when that is first shown.
    m_refund->hide();
    content->addWidget(m_refund);

    auto *swatches = new QWidget(this);
    auto *wrap = new OrvyWrapLayout(swatches, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const ThemeColor &preset : ThemeColor::presets()) {
        const QString price
            = preset.cost == 0 ? T(QStringLiteral("user.free")) : QString::number(preset.cost);
        // The preset holds bare digits, and QColor needs the leading "#" to read them as a hex
        // colour.
        auto *swatch
            = new ColorSwatch(preset.name, QColor(QLatin1Char('#') + preset.hex), price, swatches);
        swatch->setAccessibleName(preset.spokenName());
        wrap->addWidget(swatch);
        m_presets << swatch;
        // The lambda keeps its own copy of the digits, since it runs long after the loop's
        // reference to the preset has ended.
        const QString hex = preset.hex;
        connect(swatch, &ColorSwatch::clicked, this, [this, hex] { Q_EMIT presetClicked(hex); });
    }
    m_custom = new ColorSwatch(T(QStringLiteral("user.custom")),
                               QString::number(ThemeColor::kCustomCost), swatches);
    wrap->addWidget(m_custom);
    connect(m_custom, &ColorSwatch::clicked, this, &ThemeCard::customClicked);
    content->addWidget(swatches);

    frameInCard(this, content, CardPadding::kSection);
    // Gives the swatches their first look. It has to come after the loop and m_custom, because
    // setView() touches each of them.
    setView(ThemeCardRules(0, std::nullopt), std::nullopt);
}

void ThemeCard::setView(const ThemeCardRules &rules, std::optional<int> refundSeconds)
{
    // Zero or negative seconds hide the hint just as no value does, so a caller may pass a user's
    // count as it is: 0 hides it, 90 shows it.
    const bool refund = refundSeconds && *refundSeconds > 0;
    m_refund->setVisible(refund);
    if (refund)
        m_refund->setText(
            T(QStringLiteral("user.refundHint"), { UserTexts::formatRefund(*refundSeconds) }));
    const QList<ThemeColor> &presets = ThemeColor::presets();
    for (qsizetype i = 0; i < presets.size(); ++i)
        m_presets[i]->setLook({ rules.isSelected(presets[i]), rules.canAfford(presets[i]) });
    m_custom->setLook({ rules.isCustomSelected(), rules.canAffordCustom() });
}

} // namespace orvy
