#pragma once

#include "core/pages/about_state.h"
#include "pages/common/page_view.h"

#include <QWidget>

namespace orvy {

class ImageLoadQueue;
class OrvyPageHeader;
class PageScrollArea;
class PeopleCard;
class StatusSwitcher;
class VersionCard;

// The about page: what is running, who made it, and the repository and
// re-download actions. It owns its state, draws it and hands every click to
// it; destroying the view is the page closing.
class AboutView : public QWidget, public PageView
{
    Q_OBJECT
public:
    // The credits come from the file beside the programs.
    explicit AboutView(ShellController *controller, QWidget *parent = nullptr);
    AboutView(ShellController *controller, AboutCredits credits, QWidget *parent = nullptr);
    ~AboutView() override;

    AboutState *state() const { return m_state; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    OrvyPageHeader *header() const { return m_header; }
    StatusSwitcher *body() const { return m_body; }
    // None until a record has been loaded.
    VersionCard *versionCard() const { return m_version; }
    PeopleCard *contributorsCard() const { return m_contributors; }
    PeopleCard *thanksCard() const { return m_thanks; }
    ImageLoadQueue *avatarQueue() const { return m_avatars; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();
    void buildCards(const AboutInfo &info);

    AboutState *m_state;
    PageScrollArea *m_scroll;
    OrvyPageHeader *m_header;
    QWidget *m_cards;
    StatusSwitcher *m_body;
    ImageLoadQueue *m_avatars;
    VersionCard *m_version = nullptr;
    PeopleCard *m_contributors = nullptr;
    PeopleCard *m_thanks = nullptr;
    // The record the cards were built from.
    std::optional<AboutInfo> m_drawn;
};

} // namespace orvy
