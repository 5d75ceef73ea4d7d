/*
 * Builds the navigation column and the painted brand above it. A click only calls the controller's
 * goTo(); the highlight follows when refresh() reads pageIndex() back, so the controller alone
 * holds the current page. Arrow keys move the focus between entries without opening a page. The
 * version and platform lines show a dash until the settings are there.
 */
#include "shell/sidebar.h"

#include "accessibility/accessible_factory.h"
#include "core/color_math.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "shell/nav_button.h"
#include "shell/nav_items.h"
#include "theme/text_styles.h"
#include "widgets/components/orvy_divider.h"
#include "widgets/components/orvy_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvy {

namespace {

// The "MENU" caption keeps this colour in both themes.
constexpr QRgb kMenuCaption = 0xFF5C6A80;

QWidget *indented(QWidget *child, int left, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(left, 0, 0, 0);
    row->setSpacing(0);
    // The layout moves the child from its first parent into the box, so the box now owns it.
    row->addWidget(child);
    return box;
}

} // namespace

ShellSidebar::ShellSidebar(ShellController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 16, 16);
    column->setSpacing(0);

    column->addWidget(new ShellBrand(this), 0, Qt::AlignLeft);
    column->addSpacing(32);
    auto *menu = new OrvyText(
        QStringLiteral("MENU"),
        OrvyTextLook { 11, QFont::DemiBold, 1.4, 1.2, QColor::fromRgba(kMenuCaption) },
        OrvyText::Mode::SingleLine, this);
    column->addWidget(indented(menu, 10, this));
    column->addSpacing(8);

    // The index serves as place in the symbol table, page index, shortcut number and place in
    // m_buttons. Reordering one without the others would open the wrong page.
    for (int index = 0; index < int(kShellNavSymbols.size()); ++index) {
        auto *button = new ShellNavButton(QString::fromLatin1(kShellNavSymbols[index]),
                                          shellNavLabelKey(index), this);
        connect(button, &QAbstractButton::clicked, this,
                [this, index] { m_controller->goTo(index); });
        // Index 0 gives Ctrl+1 and index 6 gives Ctrl+7. The sum stays on digit keys up to index
        // 8, which is Ctrl+9.
        button->setShortcutKeys(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + index)));
        m_buttons << button;
        column->addWidget(button);
        column->addSpacing(4);
    }

    column->addStretch(1);
    column->addWidget(new OrvyDivider(Qt::Horizontal, 0, this));
    column->addSpacing(12);
    m_version
        = new OrvyText(QString(), OrvyTextLook { 12, QFont::DemiBold, 0, 1.4, &OrvyColors::muted },
                       OrvyText::Mode::Elide, this);
    column->addWidget(indented(m_version, 10, this));
    column->addSpacing(2);
    m_platform
        = new OrvyText(QString(), OrvyTextLook { 11.5, QFont::Normal, 0, 1.4, &OrvyColors::ghost },
                       OrvyText::Mode::Elide, this);
    column->addWidget(indented(m_platform, 10, this));

    refresh();
}

// Before the settings are there this reads "v—".
QString ShellSidebar::versionText() const
{
    const auto &settings = m_controller->settings();
    return QStringLiteral("v") + (settings ? settings->version : QStringLiteral("—"));
}

QString ShellSidebar::platformText() const
{
    const auto &settings = m_controller->settings();
    return settings ? settings->platform : QStringLiteral("—");
}

// Safe to repeat: setSelected() returns early when nothing changed, so readers are notified only
// of real switches. The labels are looked up each time to follow the language.
void ShellSidebar::refresh()
{
    for (int index = 0; index < m_buttons.size(); ++index) {
        m_buttons[index]->setSelected(index == m_controller->pageIndex());
        m_buttons[index]->refreshText();
    }
    m_version->setText(versionText());
    m_platform->setText(platformText());
    update();
}

void ShellSidebar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), OrvyColors::sideBg());
}

// The entries ignore Up, Down, Home and End, which is how those keys reach this parent widget.
void ShellSidebar::keyPressEvent(QKeyEvent *event)
{
    // Up and Down walk the entries, as in any list of choices; Home and End
    // go to the first and the last.
    const int current = m_buttons.indexOf(qobject_cast<ShellNavButton *>(focusWidget()));
    // Focus on nothing, or on something other than an entry, gives -1, which the arithmetic below
    // must not see.
    if (current < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Down:
        // Wraps round: with seven entries, 6 goes to 0.
        next = (current + 1) % m_buttons.size();
        break;
    case Qt::Key_Up:
        // The size is added first because -1 % 7 is -1 in C++; from 0 this gives 6 % 7, the last
        // entry.
        next = (current - 1 + m_buttons.size()) % m_buttons.size();
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = m_buttons.size() - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_buttons[next]->setFocus(Qt::TabFocusReason);
}

ShellBrand::ShellBrand(QWidget *parent)
    : QWidget(parent)
{
    // Painted, so it tells readers what it shows.
    orvy::setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(QStringLiteral("Brisvel ORVY"));
    setAccessibleDescription(QStringLiteral("SCIENCE · CLASSROOM"));
    const QFontMetrics name(orvyFont(14, QFont::DemiBold));
    const QFontMetrics caption(orvyFont(10, QFont::DemiBold, 0.9));
    // Measured with the same fonts and strings that paintEvent() draws; change them in both places
    // or the text may be cut off.
    const int textWidth
        = qMax(name.horizontalAdvance(QStringLiteral("Brisvel ORVY")),
               caption.horizontalAdvance(QStringLiteral("SCIENCE · CLASSROOM")) + 20);
    // The mark's 32 and the gap of 12 make the 44 at which paintEvent() starts the text. The
    // height never drops below the mark.
    setFixedSize(32 + 12 + textWidth, qMax(32, name.height() + 1 + caption.height()));
}

void ShellBrand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal top = (height() - 32) / 2.0;
    // The outline is one pixel wide and centred on its path, so the half-pixel inset keeps it
    // within the 32-pixel square.
    const QRectF mark(0.5, top + 0.5, 31, 31);
    QPainterPath square;
    square.addRoundedRect(mark, 9, 9);
    p.fillPath(square, OrvyColors::accentSoft());
    p.setPen(QPen(OrvyColorMath::layOver(OrvyColors::accent(), OrvyColors::sideBg(), 35), 1));
    p.drawPath(square);
    p.setFont(orvyFont(16));
    p.setPen(OrvyColors::accent());
    p.drawText(QRectF(0, top, 32, 32), Qt::AlignCenter, QStringLiteral("◎"));

    const QFont nameFont = orvyFont(14, QFont::DemiBold);
    const QFont captionFont = orvyFont(10, QFont::DemiBold, 0.9);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    const int blockHeight = nameMetrics.height() + 1 + captionMetrics.height();
    // Centres the two lines as one block: heights of 17 and 12 with the pixel between make 30,
    // which starts at 1 in a height of 32.
    const int y = (height() - blockHeight) / 2;
    p.setFont(nameFont);
    p.setPen(OrvyColors::ink());
    // Drawing at a point sets the baseline, not the top, so the ascent is added.
    p.drawText(QPoint(44, y + nameMetrics.ascent()), QStringLiteral("Brisvel ORVY"));
    p.setFont(captionFont);
    p.setPen(OrvyColors::ghost());
    p.drawText(QPoint(44, y + nameMetrics.height() + 1 + captionMetrics.ascent()),
               QStringLiteral("SCIENCE · CLASSROOM"));
}

} // namespace orvy
