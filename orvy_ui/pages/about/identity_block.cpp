#include "pages/about/identity_block.h"

#include "accessibility/text_accessible.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "pages/about/redownload_button.h"
#include "pages/about/redownload_outcome.h"
#include "theme/text_styles.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_wrap_layout.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

// The brand tile: "◎" in the accent on `accentSoft`. The name beside it says
// what it stands for, so readers skip it.
class BrandTile : public QWidget
{
public:
    explicit BrandTile(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(IdentityBlock::kTileSize, IdentityBlock::kTileSize);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvyColors::accentSoft());
        painter.drawRoundedRect(QRectF(rect()), IdentityBlock::kTileRadius,
                                IdentityBlock::kTileRadius);
        painter.setPen(OrvyColors::accent());
        painter.setFont(orvyFont(22, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("◎"));
    }
};

} // namespace

IdentityBlock::IdentityBlock(const QString &appName, const QString &version, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *brand = new QHBoxLayout;
    brand->setSpacing(14);
    brand->addWidget(new BrandTile(this), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_name
        = new OrvyText(appName, OrvyTextLook { 20, QFont::DemiBold, -0.2, 1.3, &OrvyColors::ink },
                       OrvyText::Mode::Wrap, this);
    setAccessibleHeading(m_name, 2);
    m_tagline = new OrvyText(T(QStringLiteral("app.tagline")),
                             OrvyTextLook { 13, QFont::Normal, 0, 1.5, &OrvyColors::muted },
                             OrvyText::Mode::Wrap, this);
    titles->addWidget(m_name);
    titles->addWidget(m_tagline);
    brand->addLayout(titles, 1);
    column->addLayout(brand);
    column->addSpacing(14);

    m_version
        = new OrvyPill(QStringLiteral("v") + version, &OrvyColors::accent, false, QString(), this);
    column->addWidget(m_version, 0, Qt::AlignLeft);
    column->addSpacing(16);

    // Two buttons that wrap under each other when the block is narrow.
    auto *buttonBox = new QWidget(this);
    auto *buttons = new OrvyWrapLayout(buttonBox, 10, 10);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_openRepository
        = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("about.openRepository")),
                     QStringLiteral("open_in_new"), buttonBox);
    m_redownload = new RedownloadButton(buttonBox);
    buttons->addWidget(m_openRepository);
    buttons->addWidget(m_redownload);
    column->addWidget(buttonBox);
    column->addStretch(1);

    connect(m_openRepository, &QPushButton::clicked, this, &IdentityBlock::openRepositoryClicked);
    connect(m_redownload, &QPushButton::clicked, this, &IdentityBlock::redownloadClicked);
}

void IdentityBlock::setRedownload(bool busy, const std::optional<QString> &message,
                                  std::optional<bool> ok)
{
    m_redownload->setBusy(busy);
    if (message == m_shownMessage && ok == m_shownOk)
        return;
    m_shownMessage = message;
    m_shownOk = ok;
    if (m_outcome) {
        m_outcome->hide();
        m_outcome->deleteLater();
        m_outcome = nullptr;
    }
    if (!message)
        return;
    // A new row for a new outcome, so readers hear it as it appears.
    m_outcome = new RedownloadOutcome(*message, ok.value_or(false), this);
    m_outcome->setContentsMargins(0, 12, 0, 0);
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Under the buttons, above the closing stretch.
    column->insertWidget(column->count() - 1, m_outcome);
    // A layout shows a new child only on a later turn of the event loop; shown
    // now, the row and its alert exist for readers as soon as it is there.
    m_outcome->show();
}

} // namespace orvy
