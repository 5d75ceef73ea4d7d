/*
 * Shows the about record as three cards in a scrolled column under a header. The state object
 * drives it: its changed signal runs redraw(), which rebuilds the cards only when the record
 * differs from the one last drawn, then passes the re-download state and the load status to the
 * widgets. Clicks and retry requests go back to the state, whose next change brings the result
 * here.
 */
#include "pages/about/about_view.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "pages/about/identity_block.h"
#include "pages/about/people_card.h"
#include "pages/about/version_card.h"
#include "pages/common/image_load_queue.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "widgets/components/orvy_page_header.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvy {

namespace {

constexpr int kHeaderGap = 20;
constexpr int kCardGap = 16;

QList<PeopleCard::Person> contributorsOf(const AboutInfo &info)
{
    QList<PeopleCard::Person> people;
    for (const ContributorInfo &contributor : info.contributors) {
        PeopleCard::Person person;
        person.name = contributor.name;
        person.caption = TCount(QStringLiteral("about.contributions"), contributor.contributions);
        if (contributor.avatarUrl)
            person.picture = QUrl(*contributor.avatarUrl);
        people << person;
    }
    return people;
}

QList<PeopleCard::Person> creditsOf(const AboutCredits &credits)
{
    const QString language = I18n::language();
    const auto person = [&](const ConfiguredText &name, const char *captionKey) {
        // A credit with no text in the current language shows a dash, so its row still has a name
        // above the caption.
        const QString text = name.in(language);
        return PeopleCard::Person { text.isEmpty() ? QStringLiteral("—") : text,
                                    T(QString::fromLatin1(captionKey)), std::nullopt };
    };
    return { person(credits.geographyCredit, "about.thanksGeo"),
             person(credits.gitCredit, "about.thanksGit") };
}

} // namespace

AboutView::AboutView(ShellController *controller, QWidget *parent)
    : AboutView(controller, AboutCredits::load(AboutCredits::defaultPath()), parent)
{
}

AboutView::AboutView(ShellController *controller, AboutCredits credits, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutPage"));
    m_state = new AboutState(controller, std::move(credits), this);
    // One queue serves both people cards and outlives their rebuilds, so it is made here and not
    // in buildCards().
    m_avatars = new ImageLoadQueue(ImageLoadQueue::kDefaultMaxRunning, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new PageScrollArea(this);
    layout->addWidget(m_scroll);
    QVBoxLayout *column = m_scroll->column();

    m_header = new OrvyPageHeader(T(QStringLiteral("nav.about")), T(QStringLiteral("app.tagline")));
    column->addWidget(m_header);
    column->addSpacing(kHeaderGap);

    m_cards = new QWidget;
    auto *cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kCardGap);
    m_body = new StatusSwitcher(nullptr, m_cards);
    // A circled exclamation mark: the about record is not a download.
    m_body->setErrorSymbol(QStringLiteral("error_outline"));
    column->addWidget(m_body);
    column->addStretch(1);

    connect(m_body, &StatusSwitcher::retryRequested, m_state, &AboutState::load);
    connect(m_state, &AboutState::changed, this, &AboutView::redraw);
    // The signal is connected and the page drawn once before open(), so a change announced during
    // that call is not missed.
    redraw();
    m_state->open();
}

AboutView::~AboutView() = default;

void AboutView::redraw()
{
    m_scroll->setAccessibleName(T(QStringLiteral("nav.about")));
    // m_drawn starts empty, which compares unequal to any record, so the first one always builds
    // the cards. Without a record, cards already built stay as they are.
    if (m_state->info() && m_state->info() != m_drawn)
        buildCards(*m_state->info());
    // Must follow buildCards(): a new identity block knows nothing of a re-download that is
    // running or has ended, and gets it here. Before the first record there is no version card to
    // tell.
    if (m_version)
        m_version->identity()->setRedownload(m_state->redownloading(), m_state->redownloadMessage(),
                                             m_state->redownloadOk());
    m_body->setBody(m_state->body(), m_state->loadError().value_or(QString()));
}

void AboutView::buildCards(const AboutInfo &info)
{
    m_drawn = info;
    // All three are null on the first build. The casts give the list a single element type.
    for (QWidget *old : { static_cast<QWidget *>(m_version), static_cast<QWidget *>(m_contributors),
                          static_cast<QWidget *>(m_thanks) }) {
        if (old) {
            // A click in an old card can lead back here through the state, so the card is deleted
            // only later, from the event loop; hidden now, it does not show beside its successor.
            old->hide();
            old->deleteLater();
        }
    }
    const AboutCredits &credits = m_state->credits();
    m_version = new VersionCard(info, credits.gitServiceHandle.in(I18n::language()), m_cards);
    m_contributors = new PeopleCard(
        T(QStringLiteral("about.developers")), T(QStringLiteral("about.contributorsHint")),
        contributorsOf(info), T(QStringLiteral("about.noContributors")), m_avatars, m_cards);
    m_thanks
        = new PeopleCard(T(QStringLiteral("about.thanks")), T(QStringLiteral("about.thanksHint")),
                         creditsOf(credits), QString(), m_avatars, m_cards);
    // The cast relies on the constructor having given m_cards a QVBoxLayout; change both together.
    auto *cards = static_cast<QVBoxLayout *>(m_cards->layout());
    cards->addWidget(m_version);
    cards->addWidget(m_contributors);
    cards->addWidget(m_thanks);

    // Each rebuild makes a new identity block, so its signals are connected again; the old
    // connections end with the old block.
    connect(m_version->identity(), &IdentityBlock::openRepositoryClicked, m_state,
            &AboutState::openRepository);
    connect(m_version->identity(), &IdentityBlock::redownloadClicked, m_state,
            &AboutState::redownloadLauncher);
}

void AboutView::paintEvent(QPaintEvent *)
{
    // The colour is asked for at each paint, so a repaint is enough to show a changed palette.
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
}

} // namespace orvy
