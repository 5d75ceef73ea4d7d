#pragma once

#include "core/api/records.h"
#include "core/pages/about_credits.h"
#include "core/pages/page_body.h"
#include "core/pages/page_state.h"
#include "core/pages/read_tracker.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The about page's state: the backend's about record, the outcome of the last
// launcher re-download and the configured credits, with the page's three
// operations. Everything reaches the backend through the shell controller's
// client; an outcome that arrives after the page has closed is dropped.
class AboutState : public PageState
{
    Q_OBJECT
public:
    // The controller outlives the state.
    AboutState(ShellController *controller, AboutCredits credits, QObject *parent = nullptr);
    ~AboutState() override;

    const std::optional<AboutInfo> &info() const { return m_info; }
    bool loading() const { return m_loads.loading(); }
    const std::optional<QString> &loadError() const { return m_loadError; }
    bool redownloading() const { return m_redownloading; }
    const std::optional<QString> &redownloadMessage() const { return m_redownloadMessage; }
    // Unset until a re-download has ended.
    std::optional<bool> redownloadOk() const { return m_redownloadOk; }
    const AboutCredits &credits() const { return m_credits; }

    // What the body shows: the spinner while a load runs, the error card when
    // the last load failed, the cards otherwise. There is no empty case: the
    // cards are drawn from any loaded record.
    PageBody body() const;

    // The page has opened: load the record (not waited for).
    void open();

    QCoro::Task<> load();
    // Asks the backend to open the repository's address; shows nothing either
    // way, and does nothing without a record or with an empty address.
    QCoro::Task<> openRepository();
    // Asks the backend to download and verify the launcher package again. A
    // second request while one runs is ignored: the button is disabled then,
    // and two downloads of the same package would race for one file.
    QCoro::Task<> redownloadLauncher();

private:
    void showRedownload(bool ok, std::optional<QString> message);

    AboutCredits m_credits;
    std::optional<AboutInfo> m_info;
    ReadTracker m_loads;
    std::optional<QString> m_loadError;
    bool m_redownloading = false;
    std::optional<QString> m_redownloadMessage;
    std::optional<bool> m_redownloadOk;
};

} // namespace orvy
