/*
 * Builds a card for one model, with its texts at the left and a DownloadAction at the right. What
 * comes from the model is fixed at construction, so a changed model needs a new row; only the job
 * can be set later, and setJob hands it straight to the action. Clicks travel the other way, from
 * the action out through the row's own signals.
 */
#include "pages/download/remote_model_row.h"

#include "core/i18n.h"
#include "pages/common/clamped_text.h"
#include "pages/download/download_action.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_wrap_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvy {

namespace {

OrvyCard::Options rowOptions()
{
    OrvyCard::Options options;
    // QMargins takes left, top, right and bottom, so the side with the download control has 16
    // pixels against 18 at the text side.
    options.padding = QMargins(18, 14, 16, 14);
    options.clip = false;
    return options;
}

} // namespace

RemoteModelRow::RemoteModelRow(const RemoteModelInfo &model, QWidget *parent)
    : OrvyCard(new QWidget, rowOptions(), parent)
    , m_modelId(model.id)
{
    auto *row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    // Name, version and the installed mark; on a narrow window what does not
    // fit goes to the next line rather than squeezing the name away.
    auto *firstLine = new OrvyWrapLayout(nullptr, 8, 2);
    m_name
        = new OrvyText(model.name, OrvyTextLook { 14, QFont::DemiBold, 0, 1.45, &OrvyColors::ink },
                       OrvyText::Mode::Elide, child());
    // Always the source's version: this row is about what would be downloaded.
    m_meta
        = new OrvyText(QStringLiteral("v") + model.version + QStringLiteral(" · ") + model.sizeText,
                       OrvyTextLook { 12, QFont::Normal, 0, 1.4, &OrvyColors::faint },
                       OrvyText::Mode::SingleLine, child());
    firstLine->addWidget(m_name);
    firstLine->addWidget(m_meta);
    // m_installed stays null for a model that is not installed, so callers of installedPill() have
    // to test it.
    if (model.installed) {
        m_installed = new OrvyPill(T(QStringLiteral("dl.installed")), &OrvyColors::ok, false,
                                   QString(), child());
        firstLine->addWidget(m_installed);
    }
    text->addLayout(firstLine);
    // Without a description no widget is added, so the first line is not followed by an empty
    // block and its 4 pixel gap. descriptionText() then returns null.
    if (!model.description.isEmpty()) {
        m_description = new ClampedText(
            model.description, OrvyTextLook { 13, QFont::Normal, 0, 1.5, &OrvyColors::muted }, 2,
            child());
        text->addWidget(m_description);
    }
    // The stretch of 1 gives the spare width to the texts, while the action, added with 0, keeps
    // to the width it asks for.
    row->addLayout(text, 1);

    m_action = new DownloadAction(model, child());
    row->addWidget(m_action, 0, Qt::AlignVCenter);

    // The id is copied because model is only a reference to the caller's data, which need not
    // exist any more when the button is clicked.
    const QString id = model.id;
    connect(m_action, &DownloadAction::downloadClicked, this,
            [this, id] { Q_EMIT downloadClicked(id); });
    connect(m_action, &DownloadAction::cancelClicked, this, &RemoteModelRow::cancelClicked);
}

void RemoteModelRow::setJob(const std::optional<JobInfo> &job)
{
    m_action->setJob(job);
}

} // namespace orvy
