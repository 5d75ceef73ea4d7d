#include "pages/lessons/presenter_window.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "core/presentation_screen.h"
#include "pages/courseware/courseware_page.h"
#include "pages/lessons/teacher_panel.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvy {

PresenterWindow::PresenterWindow(ShellController *controller, const LessonInfo &lesson,
                                 const OrvyPluginRegistry *plugins, QWidget *teacherWindow)
    : QWidget(nullptr, Qt::Window)
    , m_state(new PresenterState(controller, lesson, this))
    , m_plugins(plugins)
    , m_teacherWindow(teacherWindow)
{
    setObjectName(QStringLiteral("presenterWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(T(QStringLiteral("present.windowTitle"), { lesson.title }));
    setAccessibleName(windowTitle());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stage = new QStackedWidget(this);
    m_modelCard = new QWidget(m_stage);
    auto *card = new QVBoxLayout(m_modelCard);
    card->addStretch(1);
    m_stageTitle = new OrvyText(QString(), { 44, QFont::DemiBold, 0, 1.3, &OrvyColors::ink },
                                OrvyText::Mode::Wrap, m_modelCard);
    m_stageTitle->setAlignment(Qt::AlignHCenter);
    m_stageHint = new OrvyText(T(QStringLiteral("present.modelWindow")),
                               { 18, QFont::Normal, 0, 1.5, &OrvyColors::muted },
                               OrvyText::Mode::Wrap, m_modelCard);
    m_stageHint->setAlignment(Qt::AlignHCenter);
    card->addWidget(m_stageTitle);
    card->addSpacing(12);
    card->addWidget(m_stageHint);
    card->addStretch(1);
    m_stage->addWidget(m_modelCard);
    column->addWidget(m_stage, 1);

    m_panel = new TeacherPanel(m_state, this);
    column->addWidget(m_panel);

    connect(m_state, &PresenterState::changed, this, &PresenterWindow::redraw);
    connect(m_state, &PresenterState::finished, this, &QWidget::close);
    // The keys of the presentation reach it wherever the focus is, the
    // courseware's web view included, which would otherwise keep the arrows.
    qApp->installEventFilter(this);
    redraw();
}

PresenterWindow::~PresenterWindow()
{
    qApp->removeEventFilter(this);
    if (m_panelWindow)
        m_panelWindow->deleteLater();
}

void PresenterWindow::present(QScreen *screen)
{
    QScreen *teacherScreen = m_teacherWindow ? m_teacherWindow->screen() : nullptr;
    if (!screen)
        screen = PresentationScreen::choose(QGuiApplication::screens(), teacherScreen);
    if (screen && teacherScreen && screen != teacherScreen) {
        // Two screens: the students see the step, the teacher the panel.
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("teacherPanelWindow"));
        window->setWindowTitle(T(QStringLiteral("present.teacherPanel")));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_panel->setParent(window);
        layout->addWidget(m_panel);
        m_panelWindow = window;
        const QRect area = teacherScreen->availableGeometry();
        window->resize(qMin(area.width(), 960), m_panel->sizeHint().height() + 40);
        window->move(area.center().x() - window->width() / 2,
                     area.bottom() - window->height() - 40);
        window->show();
        m_panel->show();
    }
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
        // A model step fills the same screen, over the card that names it
        // (a screen the platform gives no name cannot be asked for).
        if (!screen->name().isEmpty())
            m_state->setPresentationScreen(screen->name());
    }
    showFullScreen();
    raise();
    activateWindow();
    m_state->open();
}

void PresenterWindow::redraw()
{
    if (m_state->showsCourseware()) {
        // Built on the first courseware step and kept: the course stays where
        // the class left it when the lesson comes back to it.
        if (!m_courseware) {
            m_courseware = new CoursewarePage(m_plugins, m_stage);
            m_stage->addWidget(m_courseware);
        }
        m_stage->setCurrentWidget(m_courseware);
        // Coming from a model step, the keyboard was with the model's window,
        // which has just closed: take it back so the clicker keeps working.
        if (!QApplication::activeWindow()) {
            raise();
            activateWindow();
        }
    } else {
        m_stageTitle->setText(m_state->stepTitle());
        m_stage->setCurrentWidget(m_modelCard);
    }
    m_panel->redraw();
}

bool PresenterWindow::belongsHere(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return false;
    QWidget *top = widget->window();
    if (top != this && top != m_panelWindow)
        return false;
    // A dialog open over the presentation (the PIN) keeps its own keys.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<OrvyDialog *>(w))
            return false;
    }
    return true;
}

bool PresenterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && belongsHere(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_state->handleKey(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PresenterWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
}

void PresenterWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager as much as by End: the lesson is over.
    m_state->end();
    if (m_panelWindow)
        m_panelWindow->close();
    QWidget::closeEvent(event);
}

} // namespace orvy
