#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The questions the download page asks while it adds a folder as a source or
// copies models into one. As with ConfirmPrompt, the state decides what is
// asked and the view how: a file dialog and a list of check boxes there, a
// scripted answer in a test. A prompt may be destroyed while its answer is
// pending, so the returned tasks must not rely on it.

class FolderPrompt
{
public:
    virtual ~FolderPrompt() = default;
    // The absolute path of the folder picked, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QString title) = 0;
};

class ModelPickPrompt
{
public:
    struct Choice
    {
        QString id;
        QString name;
        QString detail; // version and size
        bool operator==(const Choice &) const = default;
    };
    struct Question
    {
        QString title;
        QString text;
        QList<Choice> choices;
        QString cancelText;
        QString confirmText;
    };

    virtual ~ModelPickPrompt() = default;
    // The ids of the models ticked (all of them at first), in the order of
    // the choices; nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QStringList>> pick(Question question) = 0;
};

} // namespace orvy
