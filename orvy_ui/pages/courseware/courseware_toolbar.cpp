/*
 * Lays out an icon, a title and three buttons in a row and paints the strip behind them. The
 * toolbar carries out none of the actions itself: a click on a button leaves as one of its own
 * signals, and whoever connects to them does the work. It keeps no pointers to its children, but
 * gives each an object name by which it can be found.
 */
#include "pages/courseware/courseware_toolbar.h"

#include "accessibility/accessible_factory.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace orvy {

CoursewareToolbar::CoursewareToolbar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("coursewareToolbar"));
    orvy::setAccessibleRole(this, QAccessible::ToolBar);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 12, 9); // the bottom pixel is the line
    layout->setSpacing(10);

    auto *icon = new OrvyIconLabel(QStringLiteral("terrain"), 20, &OrvyColors::accent, this);
    icon->setObjectName(QStringLiteral("coursewareIcon"));
    layout->addWidget(icon);

    const OrvyTextLook titleLook { 15, QFont::Bold, 0, 1.4, &OrvyColors::ink };
    auto *title = new OrvyText(QString::fromUtf8(kTitle), titleLook, OrvyText::Mode::Elide, this);
    title->setObjectName(QStringLiteral("coursewareTitle"));
    // The only item with a stretch factor, so it takes the spare width and keeps the buttons at
    // the right end; when room is short its text is elided.
    layout->addWidget(title, 1);

    QPushButton *refresh
        = orvyIconButton(QStringLiteral("refresh"), QString::fromUtf8(kRefreshTip), this);
    refresh->setObjectName(QStringLiteral("coursewareRefresh"));
    // Labelled, not a bare symbol: a teacher at a projector finds them at a glance.
    QPushButton *fullScreen
        = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("course.fullScreen")),
                     QStringLiteral("fullscreen"), this);
    fullScreen->setObjectName(QStringLiteral("coursewareFullScreen"));
    fullScreen->setToolTip(fullScreen->text());
    QPushButton *present = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("course.present")),
                                      QStringLiteral("present_to_all"), this);
    present->setObjectName(QStringLiteral("coursewarePresent"));
    present->setToolTip(T(QStringLiteral("present.hint")));
    layout->addWidget(refresh);
    layout->addWidget(fullScreen);
    layout->addWidget(present);
    connect(refresh, &QPushButton::clicked, this, &CoursewareToolbar::refreshClicked);
    connect(fullScreen, &QPushButton::clicked, this, &CoursewareToolbar::fullScreenClicked);
    connect(present, &QPushButton::clicked, this, &CoursewareToolbar::presentClicked);
}

void CoursewareToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), OrvyColors::surface());
    // Painted after the fill, which would otherwise cover it. The bottom margin of 9 keeps the
    // children off this row: in a strip 50 high the line is row 49.
    painter.fillRect(QRect(0, height() - 1, width(), 1), OrvyColors::line());
}

} // namespace orvy
