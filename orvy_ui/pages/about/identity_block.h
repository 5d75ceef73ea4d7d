#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace orvy {

class OrvyPill;
class OrvyText;
class OrvyWrapLayout;
class RedownloadButton;
class RedownloadOutcome;

// The version card's first block: the brand tile with the application's name
// and tagline, the version pill, the two actions and, once a re-download has
// ended, its outcome.
class IdentityBlock : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTileSize = 44;
    static constexpr int kTileRadius = 12;

    IdentityBlock(const QString &appName, const QString &version, QWidget *parent = nullptr);

    // Draws the re-download's state; the outcome row shows only with a message.
    void setRedownload(bool busy, const std::optional<QString> &message, std::optional<bool> ok);

    OrvyText *nameText() const { return m_name; }
    OrvyText *taglineText() const { return m_tagline; }
    OrvyPill *versionPill() const { return m_version; }
    QPushButton *openRepositoryButton() const { return m_openRepository; }
    RedownloadButton *redownloadButton() const { return m_redownload; }
    // None while there is no outcome to show.
    RedownloadOutcome *outcome() const { return m_outcome; }

Q_SIGNALS:
    void openRepositoryClicked();
    void redownloadClicked();

private:
    OrvyText *m_name;
    OrvyText *m_tagline;
    OrvyPill *m_version;
    QPushButton *m_openRepository;
    RedownloadButton *m_redownload;
    RedownloadOutcome *m_outcome = nullptr;
    std::optional<QString> m_shownMessage;
    std::optional<bool> m_shownOk;
};

} // namespace orvy
