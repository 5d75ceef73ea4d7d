/*
 * Lays out the update strip once in the constructor, then leaves every changing part to refresh(),
 * which copies the controller's state into the child widgets. The constructor ends with a
 * refresh() so the bar starts out filled in. It connects to no change signal of the controller, so
 * later state shows up after the next refresh() call. Control goes the other way through the
 * button, whose click asks the controller for another check.
 */
#include "shell/update_bar.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

ShellUpdateBar::ShellUpdateBar(ShellController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *row = new QHBoxLayout(this);
    // One more on top for the border line.
    row->setContentsMargins(24, 13, 24, 12);
    // Gaps are added by hand between the items, because the gap before the progress bar has to
    // disappear with it.
    row->setSpacing(0);

    row->addWidget(new OrvyIconLabel(QStringLiteral("sync"), 18, &OrvyColors::accent, this), 0,
                   Qt::AlignVCenter);
    row->addSpacing(12);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    m_message
        = new OrvyText(QString(), OrvyTextLook { 13, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                       OrvyText::Mode::Elide, this);
    m_error
        = new OrvyText(QString(), OrvyTextLook { 12, QFont::Normal, 0, 1.4, &OrvyColors::faint },
                       OrvyText::Mode::Elide, this);
    m_notice
        = new OrvyText(QString(), OrvyTextLook { 12, QFont::Normal, 0, 1.4, &OrvyColors::warn },
                       OrvyText::Mode::Wrap, this);
    lines->addWidget(m_message);
    lines->addWidget(m_error);
    lines->addWidget(m_notice);
    // The text column has the only stretch factor in the row, so it takes the width the icon,
    // progress bar and button leave over.
    row->addLayout(lines, 1);

    // A widget rather than layout spacing, since it can be hidden together with the bar. Otherwise
    // an idle strip would keep 16 extra pixels before the button.
    m_progressGap = new QWidget(this);
    m_progressGap->setFixedWidth(16);
    row->addWidget(m_progressGap);
    m_progress = new QProgressBar(this);
    m_progress->setFixedSize(140, 4);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(T(QStringLiteral("update.checking")));
    row->addWidget(m_progress, 0, Qt::AlignVCenter);

    row->addSpacing(16);
    m_check = orvyButton(OrvyButtonRole::Text, QString(), QString(), this);
    connect(m_check, &QPushButton::clicked, this, [this] { m_controller->checkUpdate(); });
    row->addWidget(m_check, 0, Qt::AlignVCenter);

    refresh();
}

void ShellUpdateBar::refresh()
{
    m_message->setText(m_controller->updateMessage());
    m_error->setText(m_controller->updateError());
    // An empty line is hidden, not just blank, so it takes no height in the column.
    m_error->setVisible(!m_controller->updateError().isEmpty());
    m_notice->setText(m_controller->updateNotice());
    m_notice->setVisible(!m_controller->updateNotice().isEmpty());

    const bool busy = m_controller->updateBusy();
    m_progressGap->setVisible(busy);
    m_progress->setVisible(busy);
    // Clamped first, so a value outside 0 to 1 cannot leave the bar's range. The range is in
    // thousandths and the cast cuts off the rest: 0.4567 becomes 456.
    const double progress = qBound(0.0, m_controller->updateProgress(), 1.0);
    if (progress > 0) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(progress * 1000));
    } else {
        m_progress->setRange(0, 0); // runs without an end while nothing is known
    }
    m_check->setText(T(QStringLiteral("update.checkNow")));
    // Disabled while a check runs, so a second click cannot ask for another one meanwhile.
    m_check->setEnabled(!busy);
    update();
}

void ShellUpdateBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background goes first, because it covers the top row where the border line is drawn.
    p.fillRect(rect(), OrvyColors::surface());
    p.fillRect(QRect(0, 0, width(), 1), OrvyColors::line());
}

} // namespace orvy
