#include "courseware_toolbar.h"

#include "palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

QToolButton *iconButton(QWidget *parent, const QString &objectName, const QIcon &icon, const QString &fallback,
                        const char *tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QString::fromUtf8(tip));
    button->setAccessibleName(QString::fromUtf8(tip));
    if (icon.isNull())
        button->setText(fallback);
    else
        button->setIcon(icon);
    return button;
}

} // namespace

CoursewareToolbar::CoursewareToolbar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("coursewareToolbar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 12, 9); // the bottom pixel is the line
    layout->setSpacing(10);

    auto *icon = new QLabel(QStringLiteral("⛰"), this);
    icon->setObjectName(QStringLiteral("coursewareIcon"));
    QFont iconFont = icon->font();
    iconFont.setPointSizeF(iconFont.pointSizeF() * 1.3);
    icon->setFont(iconFont);
    layout->addWidget(icon);

    auto *title = new QLabel(QString::fromUtf8(kTitle), this);
    title->setObjectName(QStringLiteral("coursewareTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(15);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addStretch(1);

    QToolButton *refresh = iconButton(this, QStringLiteral("coursewareRefresh"),
                                      QIcon::fromTheme(QStringLiteral("view-refresh"),
                                                       style()->standardIcon(QStyle::SP_BrowserReload)),
                                      QStringLiteral("⟳"), kRefreshTip);
    QToolButton *fullScreen = iconButton(this, QStringLiteral("coursewareFullScreen"),
                                         QIcon::fromTheme(QStringLiteral("view-fullscreen")),
                                         QStringLiteral("⛶"), kFullScreenTip);
    layout->addWidget(refresh);
    layout->addWidget(fullScreen);
    connect(refresh, &QToolButton::clicked, this, &CoursewareToolbar::refreshClicked);
    connect(fullScreen, &QToolButton::clicked, this, &CoursewareToolbar::fullScreenClicked);
}

void CoursewareToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), OrvyColors::surface());
    painter.fillRect(QRect(0, height() - 1, width(), 1), OrvyColors::line());
}
