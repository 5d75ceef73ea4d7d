/*
 * Shows a card over a dimming scrim that fills the host window and reports one integer as the
 * answer. A caller builds the dialog, fills its body and actions, calls open(), and then listens
 * for finished or awaits result(). Action buttons, permitted dismissals and the loss of the widget
 * it was opened over all lead to done(), which hides the dialog, gives the focus back, emits the
 * answer and schedules deletion. No layout manages the card within the dialog, so its place is
 * worked out again on opening, on a window resize and when its contents ask for a new layout.
 */
#include "widgets/controls/orvy_dialog.h"

#include "theme/component_themes.h"
#include "widgets/components/orvy_text.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

constexpr int kMinWidth = 300;
constexpr int kMaxWidth = 560;
constexpr int kWindowMargin = 24;

// Paints only the rounded panel. Its background is translucent, so the scrim shows at the corners,
// and the theme is read at each paint.
class Card : public QWidget
{
public:
    Card(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const OrvyDialogTheme theme = OrvyDialogTheme::from(OrvyTokens::current());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.border, 1));
        painter.setBrush(theme.background);
        // The half-pixel inset puts the 1-pixel pen, which is centred on the path, on whole pixels
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                OrvyDialogTheme::kRadius, OrvyDialogTheme::kRadius);
    }
};

} // namespace

// `over` must not be null. The dialog becomes a child of its window rather than of `over` itself,
// so that it can cover everything; the destroyed connection below ties it to `over`.
OrvyDialog::OrvyDialog(QWidget *over, const QString &title)
    : QWidget(over->window())
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Lets the dialog hold the focus itself when the card has nothing to focus, so Escape still
    // arrives.
    setFocusPolicy(Qt::StrongFocus);
    // A reader names the dialog by its title when the focus moves into it.
    setAccessibleName(title);
    // An explicit hide() keeps the dialog from appearing together with a window that is shown
    // before open().
    hide();

    m_card = new Card(this);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    column->addWidget(new OrvyText(title, { 16, QFont::DemiBold, 0, 1.4, &OrvyColors::ink }));
    column->addSpacing(14);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    column->addLayout(m_body);
    column->addSpacing(22);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    // The stretch takes the spare width and pushes the buttons to the right, in the order they are
    // added.
    m_actions->addStretch(1);
    column->addLayout(m_actions);

    parentWidget()->installEventFilter(this);
    // A page that goes away takes its question with it.
    connect(over, &QObject::destroyed, this, [this] { done(kDismissed); });
}

OrvyDialog::~OrvyDialog()
{
    // Whoever waits for an answer must not wait forever.
    if (!m_done) {
        // Set before the signal, so a slot that calls done() returns at once.
        m_done = true;
        Q_EMIT finished(kDismissed);
    }
}

void OrvyDialog::setText(const QString &text)
{
    const QString before = accessibleDescription();
    // Each call adds another paragraph, so the description grows with it instead of being
    // replaced.
    setAccessibleDescription(before.isEmpty() ? text : before + QLatin1Char('\n') + text);
    m_body->addWidget(new OrvyText(text, { 13, QFont::Normal, 0, 1.6, &OrvyColors::muted }));
}

QPushButton *OrvyDialog::addAction(OrvyButtonRole role, const QString &text, int result)
{
    QPushButton *button = addButton(role, text);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

QPushButton *OrvyDialog::addButton(OrvyButtonRole role, const QString &text)
{
    QPushButton *button = orvyButton(role, text, {}, m_card);
    m_actions->addWidget(button);
    return button;
}

void OrvyDialog::open()
{
    // Remembered before the focus moves into the card; the QPointer turns null if that widget is
    // deleted in the meantime.
    m_previousFocus = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    placeCard();
    show();
    raise();
    // Focus the first thing in the card that takes it (a field, else an action).
    const QList<QWidget *> chain = focusChain();
    if (!chain.isEmpty())
        chain.first()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void OrvyDialog::done(int result)
{
    if (m_done)
        return;
    // The first answer wins. The flag and result are stored before hiding, focusing or emitting,
    // since each of these can run code that calls back into the dialog.
    m_done = true;
    m_result = result;
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    Q_EMIT finished(result);
    // Deferred, because done() may be running inside a button's click or one of the dialog's own
    // event handlers.
    deleteLater();
}

QCoro::Task<int> OrvyDialog::result()
{
    // A closed dialog has already emitted its signal, so waiting for it again would not end. The
    // call itself has to come before the deferred deletion runs.
    if (m_done)
        co_return m_result;
    co_return co_await qCoro(this, &OrvyDialog::finished);
}

// The strings are taken by value because the coroutine goes on after the call has returned, when
// references to temporaries would dangle.
QCoro::Task<bool> OrvyDialog::confirm(QWidget *over, QString title, QString text,
                                      QString cancelText, QString confirmText, bool destructive)
{
    auto *dialog = new OrvyDialog(over, title);
    dialog->setText(text);
    dialog->addAction(OrvyButtonRole::Text, cancelText, kDismissed);
    dialog->addAction(destructive ? OrvyButtonRole::Danger : OrvyButtonRole::Filled, confirmText,
                      1);
    dialog->open();
    const int answer = co_await dialog->result();
    co_return answer == 1;
}

void OrvyDialog::placeCard()
{
    // A window 800 wide leaves 752, so a card wanting 400 gets 400 and one wanting 700 gets 560. A
    // window 320 wide leaves 272, raised to 300 so that the bounds below stay in order.
    const int available = qMax(kMinWidth, width() - 2 * kWindowMargin);
    const int cardWidth = qBound(kMinWidth, m_card->sizeHint().width(), qMin(kMaxWidth, available));
    // Wrapped text grows taller as the card narrows, so the height is asked for at the chosen
    // width.
    const int cardHeight = m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth)
                                                       : m_card->sizeHint().height();
    m_card->setGeometry((width() - cardWidth) / 2, qMax(kWindowMargin, (height() - cardHeight) / 2),
                        cardWidth, cardHeight);
}

bool OrvyDialog::event(QEvent *event)
{
    // The card is placed by hand, so when what it holds asks for more room (a
    // field's error line appears) the card must be placed again: its layout
    // would otherwise squeeze the contents into the old height.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        placeCard();
    return QWidget::event(event);
}

void OrvyDialog::paintEvent(QPaintEvent *)
{
    // The scrim: the page shows through, dimmed, and takes no input.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, OrvyColors::isDark() ? 150 : 110));
}

void OrvyDialog::mousePressEvent(QMouseEvent *event)
{
    if (m_dismissible && !m_card->geometry().contains(event->position().toPoint()))
        done(kDismissed);
    // Accepted in either case, so that the press does not reach the page behind.
    event->accept();
}

void OrvyDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // When dismissal is off, Escape is still swallowed here.
        if (m_dismissible)
            done(kDismissed);
        return;
    }
    event->accept();
}

bool OrvyDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes are skipped while hidden, as open() reads the window's size anew.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget *> OrvyDialog::focusChain() const
{
    QList<QWidget *> chain;
    // Qt's focus chain is a ring through the whole window: the walk starts at the card, skips what
    // lies outside it and ends on coming back.
    for (QWidget *w = m_card->nextInFocusChain(); w && w != m_card; w = w->nextInFocusChain()) {
        if (m_card->isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    }
    return chain;
}

bool OrvyDialog::focusNextPrevChild(bool next)
{
    // Cycle through what the card holds and nothing behind the scrim.
    const QList<QWidget *> chain = focusChain();
    // Reporting success with nothing to focus keeps Qt from moving the focus behind the scrim.
    if (chain.isEmpty())
        return true;
    const int at = static_cast<int>(chain.indexOf(QApplication::focusWidget()));
    const int count = static_cast<int>(chain.size());
    // Focus outside the chain gives -1 and goes to the first widget. With three widgets, Tab from
    // 2 gives 3 % 3 = 0, and Shift+Tab from 0 gives 2 % 3 = 2; adding count - 1 avoids a negative
    // remainder.
    const int target = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace orvy
