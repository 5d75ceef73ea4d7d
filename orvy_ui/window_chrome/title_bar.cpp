#include "window_chrome/title_bar.h"

#include "accessibility/accessible_factory.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "theme/text_styles.h"
#include "window_chrome/orvy_window.h"
#include "window_chrome/window_button.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace orvy {

OrvyTitleBar::OrvyTitleBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setFixedHeight(kHeight);
    // A plain panel holding the window buttons. The title is the window's
    // own name (its frame carries it); the accessibility bus would read a
    // title-bar role as a stray text node, and a name here would say the
    // title twice.
    orvy::setAccessibleRole(this, QAccessible::Grouping);
    auto *row = new QHBoxLayout(this);
    // 20 on the left is where the title is painted; 8 on the right.
    row->setContentsMargins(20, 0, 8, 1);
    row->setSpacing(0);
    row->addStretch(1);

    using Symbol = OrvyWindowButton::Symbol;
    m_minimize = new OrvyWindowButton(
        Symbol::Minimize, QString(), [] { OrvyWindow::minimize(); }, false, this);
    m_maximize = new OrvyWindowButton(
        Symbol::Maximize, QString(), [] { OrvyWindow::toggleMaximize(); }, false, this);
    m_close = new OrvyWindowButton(
        Symbol::Close, QString(), [] { OrvyWindow::close(); }, true, this);
    for (auto *button : { m_minimize, m_maximize, m_close })
        row->addWidget(button, 0, Qt::AlignVCenter);
    refreshLabels();
    // The names follow the language at once, whoever rebuilds or not.
    connect(&I18n::instance(), &I18n::languageChanged, this, &OrvyTitleBar::refreshLabels);
}

void OrvyTitleBar::refreshLabels()
{
    const QWidget *top = window();
    const bool maximized = top != this && top->isMaximized();
    m_minimize->setLabel(T(QStringLiteral("window.minimize")));
    m_maximize->setLabel(
        T(maximized ? QStringLiteral("window.restore") : QStringLiteral("window.maximize")));
    m_close->setLabel(T(QStringLiteral("window.close")));
}

void OrvyTitleBar::showEvent(QShowEvent *event)
{
    // Shown in a window: watch that one's maximised state from now on.
    QWidget *top = window() != this ? window() : nullptr;
    if (top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        if (top)
            top->installEventFilter(this);
    }
    refreshLabels();
    QWidget::showEvent(event);
}

bool OrvyTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        refreshLabels();
    return QWidget::eventFilter(watched, event);
}

void OrvyTitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), OrvyColors::sideBg());
    p.fillRect(QRect(0, height() - 1, width(), 1), OrvyColors::line());

    p.setFont(orvyFont(12.5, QFont::DemiBold, 0.2));
    p.setPen(OrvyColors::faint());
    const int right = m_minimize->geometry().left() - 8;
    const QRect textRect(20, 0, qMax(0, right - 20), height() - 1);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_title, Qt::ElideRight, textRect.width()));
}

void OrvyTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragStarted = false;
        m_pressPos = event->position().toPoint();
    }
    event->accept();
}

void OrvyTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && !m_dragStarted && (event->buttons() & Qt::LeftButton)
        && event->position().toPoint() != m_pressPos) {
        m_dragStarted = true;
        OrvyWindow::beginDrag();
    }
    event->accept();
}

void OrvyTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    m_dragStarted = false;
    event->accept();
}

void OrvyTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // As on the system's own title bars: a double click maximises, and
    // restores a maximised window.
    if (event->button() == Qt::LeftButton)
        OrvyWindow::toggleMaximize();
    event->accept();
}

void OrvyTitleBar::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

} // namespace orvy
