#pragma once

#include "core/api/records.h"
#include "widgets/components/orvy_card.h"

#include <optional>

namespace orvy {

class ClampedText;
class DownloadAction;
class OrvyPill;
class OrvyText;

// One model a source offers: its name, the source's version and size, an
// "Installed" pill when it is installed, two lines of description, and at the
// right end the download control.
class RemoteModelRow : public OrvyCard
{
    Q_OBJECT
public:
    explicit RemoteModelRow(const RemoteModelInfo &model, QWidget *parent = nullptr);

    QString modelId() const { return m_modelId; }
    void setJob(const std::optional<JobInfo> &job);

    OrvyText *nameText() const { return m_name; }
    OrvyText *metaText() const { return m_meta; }
    OrvyPill *installedPill() const { return m_installed; }
    ClampedText *descriptionText() const { return m_description; }
    DownloadAction *action() const { return m_action; }

Q_SIGNALS:
    void downloadClicked(const QString &modelId);
    void cancelClicked(const QString &jobId);

private:
    QString m_modelId;
    OrvyText *m_name;
    OrvyText *m_meta;
    OrvyPill *m_installed = nullptr;
    ClampedText *m_description = nullptr;
    DownloadAction *m_action;
};

} // namespace orvy
