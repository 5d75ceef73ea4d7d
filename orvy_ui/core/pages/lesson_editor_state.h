#pragma once

#include "core/api/lesson_records.h"
#include "core/pages/page_state.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The lesson editor's state: a draft of one lesson (a new one, or a copy of a
// saved one), what may become a step (the installed models, the models the
// enabled sources offer, the courseware), and the draft's edits. Nothing is
// sent until save(); the backend's refusal, which names the step, is shown as
// it says it.
class LessonEditorState : public PageState
{
    Q_OBJECT
public:
    // One entry of the step picker.
    struct Choice
    {
        LessonStepInfo::Kind kind = LessonStepInfo::Kind::Model;
        QString modelId;
        QString name;
        bool installed = false;
        bool operator==(const Choice &) const = default;
    };

    LessonEditorState(ShellController *controller, LessonInfo lesson, QObject *parent = nullptr);

    const LessonInfo &draft() const { return m_draft; }
    bool isNew() const { return m_draft.id.isEmpty(); }
    const QList<Choice> &choices() const { return m_choices; }
    bool loadingChoices() const { return m_loadingChoices; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &error() const { return m_error; }
    // What a step shows as its name: the model's, or the courseware's.
    QString stepName(const LessonStepInfo &step) const;
    // The text of a choice in the picker, saying where it comes from.
    QString choiceText(const Choice &choice) const;

    // Reads what may become a step (not waited for by the caller).
    QCoro::Task<> loadChoices();

    void setTitle(const QString &title);
    void addStep(int choiceIndex);
    void removeStep(int index);
    void moveUp(int index);
    void moveDown(int index);
    void setNote(int index, const QString &note);
    // Sends the draft; on success says saved(lesson).
    QCoro::Task<> save();
    void cancel();

Q_SIGNALS:
    void saved(const orvy::LessonInfo &lesson);
    void cancelled();

private:
    bool validIndex(int index) const { return index >= 0 && index < m_draft.steps.size(); }
    // Whether the draft can be sent; if not, the error says why.
    bool checkDraft();

    LessonInfo m_draft;
    QList<Choice> m_choices;
    bool m_loadingChoices = false;
    bool m_saving = false;
    std::optional<QString> m_error;
};

} // namespace orvy
