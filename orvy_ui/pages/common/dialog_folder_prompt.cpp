/*
 * Turns a folder dialog into an awaitable answer. chooseFolder() passes its guarded widget and the
 * title by value to a free coroutine, which opens the dialog, suspends until it reports finished
 * and returns an absolute path or nullopt.
 */
#include "pages/common/dialog_folder_prompt.h"

#include <QDir>
#include <QFileDialog>

#include <qcoro/qcorosignal.h>

namespace orvy {

namespace {

// Owns everything it needs, so the prompt may go while the dialog is open.
QCoro::Task<std::optional<QString>> askForFolder(QPointer<QWidget> over, QString title)
{
    if (!over)
        co_return std::nullopt;
    QPointer<QFileDialog> dialog = new QFileDialog(over->window(), title, QDir::homePath());
    dialog->setObjectName(QStringLiteral("folderPrompt"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    // The page going away answers the question with nothing.
    QObject::connect(over, &QObject::destroyed, dialog, &QDialog::reject);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QString> folder;
    // The dialog is a child of the page's window and can be deleted with it during the wait, so
    // the guard is tested before it is touched.
    if (dialog) {
        const QStringList picked = dialog->selectedFiles();
        // A rejected dialog leaves folder empty, the same answer as a missing page gives.
        if (result == QDialog::Accepted && !picked.isEmpty())
            folder = QDir(picked.first()).absolutePath();
        dialog->deleteLater();
    }
    co_return folder;
}

} // namespace

DialogFolderPrompt::DialogFolderPrompt(QWidget *over)
    : m_over(over)
{
}

QCoro::Task<std::optional<QString>> DialogFolderPrompt::chooseFolder(QString title)
{
    return askForFolder(m_over, std::move(title));
}

} // namespace orvy
