/*
 * Puts a short-lived notice over a host widget. showText() is the way in: it retires the notice
 * that current() finds, then builds, places, shows and announces a new child of the host. From
 * then on a single-shot timer ends its life, while an event filter on the host keeps it in
 * position and on top. sizeHint() and paintEvent() rely on the same padding and symbol constants,
 * so measuring and drawing have to change together.
 */
#include "widgets/controls/orvy_toast.h"

#include "accessibility/announce.h"
#include "core/palette.h"
#include "theme/component_themes.h"
#include "theme/icons/orvy_icon.h"
#include "theme/text_styles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace orvy {

namespace {
constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kBottomGap = 24;
constexpr int kMaxWidth = 560;
constexpr int kSymbolSize = 18;
constexpr int kSymbolGap = 8;
} // namespace

OrvyToast::OrvyToast(QWidget *host, const QString &text, int durationMs, OrvyOutcome outcome)
    : QWidget(host)
    , m_host(host)
    , m_text(text)
    , m_outcome(outcome)
{
    // Clicks go through to whatever lies beneath, so a notice never blocks the page.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFont(orvyFont(OrvyNoticeTheme::kTextSize));
    m_hideTimer.setSingleShot(true);
    // Deletion waits for the event loop because the timer emitting this signal is a member of the
    // notice itself.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    m_hideTimer.start(durationMs);
    host->installEventFilter(this);
}

OrvyToast *OrvyToast::showText(QWidget *host, const QString &text, int durationMs,
                               OrvyOutcome outcome)
{
    if (!host)
        return nullptr;
    // deleteLater() leaves the old notice among the host's children for a while; hiding it first
    // makes current() skip it from this moment.
    if (OrvyToast *previous = current(host)) {
        previous->hide();
        previous->deleteLater();
    }
    auto *toast = new OrvyToast(host, text, durationMs, outcome);
    toast->place();
    toast->show();
    toast->raise();
    // A notice nobody can see must still be heard.
    orvy::announce(toast);
    return toast;
}

OrvyToast *OrvyToast::current(const QWidget *host)
{
    if (!host)
        return nullptr;
    // The newest visible notice; one being replaced is hidden before it goes.
    const auto toasts = host->findChildren<OrvyToast *>(Qt::FindDirectChildrenOnly);
    // Searched from the back because new children are appended and raise() moves a widget to the
    // end of its parent's list.
    for (auto it = toasts.crbegin(); it != toasts.crend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

QSize OrvyToast::sizeHint() const
{
    // On a host 400 wide this gives 400 - 48 = 352, and with a symbol the text may take 352 - 32 -
    // 26 = 294. A very narrow host still yields 120, so the text width stays positive.
    const int available = m_host ? qMax(120, m_host->width() - 2 * kBottomGap) : kMaxWidth;
    const int symbol = m_outcome == OrvyOutcome::None ? 0 : kSymbolSize + kSymbolGap;
    const int maxText = qMin(kMaxWidth, available) - 2 * kPadX - symbol;
    const QFontMetrics metrics(font());
    // The height of 10000 is only headroom for wrapping; the bounds returned are those of the
    // text.
    const QRect bounds
        = metrics.boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap, m_text);
    // Empty text still gets one line of height, and a symbol taller than the text sets the height
    // instead.
    return { bounds.width() + 2 * kPadX + symbol,
             qMax(bounds.height(), qMax(metrics.height(), symbol ? kSymbolSize : 0)) + 2 * kPadY };
}

void OrvyToast::place()
{
    if (!m_host)
        return;
    const QSize size = sizeHint();
    // Centred across the host: a notice 200 wide on a host 400 wide starts at x = 100.
    setGeometry((m_host->width() - size.width()) / 2, m_host->height() - kBottomGap - size.height(),
                size.width(), size.height());
}

bool OrvyToast::eventFilter(QObject *watched, QEvent *event)
{
    // No layout manages the notice, so it has to follow the host's size itself. The wrapping may
    // change too, which is why place() measures again.
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    // A child added later would be stacked above the notice.
    if (watched == m_host && event->type() == QEvent::ChildAdded)
        raise();
    return QWidget::eventFilter(watched, event);
}

void OrvyToast::paintEvent(QPaintEvent *)
{
    const OrvyNoticeTheme theme = OrvyNoticeTheme::from(OrvyTokens::current());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.background);
    painter.drawRoundedRect(QRectF(rect()), OrvyNoticeTheme::kRadius, OrvyNoticeTheme::kRadius);
    QRect textArea = rect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
    if (m_outcome != OrvyOutcome::None) {
        // The chip is dark in both themes, so the outcome's colour is the
        // dark table's, which reads on it.
        const OrvyTokens onChip = OrvyTokens::forBrightness(
            OrvyBrightness::Dark, OrvyPalette::accent(), OrvyPalette::contrast());
        const QColor colour = m_outcome == OrvyOutcome::Failure ? onChip.danger : onChip.ok;
        const QRectF box(textArea.left(), textArea.center().y() - kSymbolSize / 2.0, kSymbolSize,
                         kSymbolSize);
        OrvyIcon::paint(painter, box, outcomeLook(m_outcome, {}).symbol, colour, kSymbolSize);
        // Moves the text by the same 26 that sizeHint() reserved for the symbol and its gap.
        textArea.setLeft(textArea.left() + kSymbolSize + kSymbolGap);
    }
    painter.setPen(theme.text);
    painter.setFont(font());
    painter.drawText(textArea, Qt::TextWordWrap | Qt::AlignCenter, m_text);
}

} // namespace orvy
