/*
 * Builds a card from a text column with three buttons and a panel of figures, and puts the panel
 * beside or below the text as the width allows. setFigures rebuilds the panel's contents when the
 * numbers change and then calls placeFigures, which every resize calls too, since either event can
 * change whether both parts fit. Button clicks leave as the card's own signals.
 */
#include "pages/home/hero_card.h"
#include "pages/common/card_frame.h"

#include "pages/common/inset_panel.h"

#include "accessibility/text_accessible.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "widgets/components/orvy_divider.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_metric.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

HeroCard::HeroCard(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QHBoxLayout;
    content->setSpacing(24);
    // Kept as the QBoxLayout base because placeFigures turns this row into a column with
    // setDirection.
    m_content = content;

    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    auto *caption
        = new OrvyText(T(QStringLiteral("home.caption")),
                       OrvyTextLook { 11, QFont::DemiBold, 1.8, 1.4, &OrvyColors::accent },
                       OrvyText::Mode::SingleLine);
    text->addWidget(caption);
    text->addSpacing(8);
    auto *title = new OrvyText(T(QStringLiteral("home.title")),
                               OrvyTextLook { 26, QFont::DemiBold, -0.3, 1.25, &OrvyColors::ink },
                               OrvyText::Mode::Elide);
    setAccessibleHeading(title, 1);
    text->addWidget(title);
    text->addSpacing(8);
    auto *subtitle = new OrvyText(T(QStringLiteral("home.subtitle")),
                                  OrvyTextLook { 13, QFont::Normal, 0, 1.6, &OrvyColors::muted });
    subtitle->setMaximumWidth(460);
    text->addWidget(subtitle);
    text->addSpacing(18);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_launch = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("home.launch")),
                          QStringLiteral("play_arrow"));
    m_download = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("home.download")));
    m_settings = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("home.settings")));
    buttons->addWidget(m_launch);
    buttons->addWidget(m_download);
    buttons->addWidget(m_settings);
    buttons->addStretch(1);
    text->addLayout(buttons);
    text->addSpacing(12);
    text->addWidget(new OrvyHint(T(QStringLiteral("home.launchHint"))));
    // The text column has to be added first: placeFigures reads item 0 as the text. Its stretch of
    // 1 gives it the spare width, while the panel keeps its own size.
    content->addLayout(text, 1);

    m_panel = new InsetPanel(10);
    m_panelRow = new QHBoxLayout(m_panel);
    m_panelRow->setContentsMargins(18, 14, 18, 14);
    m_panelRow->setSpacing(16);
    content->addWidget(m_panel, 0, Qt::AlignTop | Qt::AlignLeft);

    // placeFigures subtracts this same padding to find the usable width, so the two must name the
    // same constant.
    frameInCard(this, content, CardPadding::kHero);

    connect(m_launch, &QPushButton::clicked, this, &HeroCard::launchClicked);
    connect(m_download, &QPushButton::clicked, this, &HeroCard::downloadClicked);
    connect(m_settings, &QPushButton::clicked, this, &HeroCard::settingsClicked);
    // m_shown is still empty here, and an empty optional differs even from all-zero figures. This
    // call therefore does build the metrics, and the panel starts with three zeros.
    setFigures({});
}

// Replaces all metrics and rules in the panel, so pointers taken from metrics() earlier must not
// be kept across a call that changes the figures.
void HeroCard::setFigures(const Figures &figures)
{
    if (m_shown == figures)
        return;
    m_shown = figures;
    // Metrics take their texts once; new figures are new metrics.
    while (QLayoutItem *item = m_panelRow->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, so each is disposed of separately.
        // The widget is hidden at once because deleteLater waits for the event loop, and until
        // then it would show along with the new ones.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Emptied before the loop, which uses an empty list to tell the first figure and leave out the
    // rule before it. Three figures get two rules.
    m_metrics.clear();
    const QList<QPair<int, QString>> entries {
        { figures.models, QStringLiteral("home.stats.models") },
        { figures.sources, QStringLiteral("home.stats.sources") },
        { figures.memoryMb, QStringLiteral("home.stats.memory") }
    };
    for (const auto &[value, key] : entries) {
        if (!m_metrics.isEmpty()) {
            // The short upright rule between two figures.
            auto *rule = new OrvyDivider(Qt::Vertical, 0, m_panel);
            rule->setFixedHeight(32);
            m_panelRow->addWidget(rule, 0, Qt::AlignVCenter);
        }
        auto *metric = new OrvyMetric(QString::number(value), T(key), m_panel);
        // Gives a screen reader label and number as one phrase, in the form "label: 3".
        metric->setAccessibleName(T(key) + QStringLiteral(": ") + QString::number(value));
        m_metrics << metric;
        m_panelRow->addWidget(metric);
    }
    placeFigures();
}

void HeroCard::resizeEvent(QResizeEvent *event)
{
    placeFigures();
    QWidget::resizeEvent(event);
}

// The panel's width with every label whole. Summed from the widgets: new
// metrics are shown only after this runs, and a layout leaves hidden ones out.
int HeroCard::figuresWidth() const
{
    const QMargins margins = m_panelRow->contentsMargins();
    int width = margins.left() + margins.right();
    // Spacing counts before each item but the first. Three metrics and two rules have four gaps of
    // 16, which with the side margins of 18 makes 100 pixels on top of the widgets' own widths.
    for (int i = 0; i < m_panelRow->count(); ++i) {
        if (const QWidget *widget = m_panelRow->itemAt(i)->widget())
            width += widget->sizeHint().width() + (i > 0 ? m_panelRow->spacing() : 0);
    }
    return width;
}

void HeroCard::placeFigures()
{
    // On a narrow window the figures go below the text rather than squeeze
    // their labels (or the text): beside it only while both get their width.
    const int room = width() - CardPadding::kHero.left() - CardPadding::kHero.right();
    const int text = m_content->itemAt(0)->sizeHint().width();
    // With a text of 500 and figures of 300, the row needs 500 + 24 + 300 = 824 pixels. At 824 the
    // panel stands beside the text, at 823 it goes below.
    const auto direction = room >= text + m_content->spacing() + figuresWidth()
        ? QBoxLayout::LeftToRight
        : QBoxLayout::TopToBottom;
    if (m_content->direction() != direction)
        m_content->setDirection(direction);
}

void HeroCard::setLaunchEnabled(bool enabled)
{
    m_launch->setEnabled(enabled);
}

} // namespace orvy
