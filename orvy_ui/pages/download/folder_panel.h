#pragma once

#include <QWidget>

class QPushButton;

namespace orvy {

// The source column's "Folders and USB sticks" card: add a folder as a model
// source, or copy installed models into one to carry them to another computer.
class FolderPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FolderPanel(QWidget *parent = nullptr);

    // While an operation runs, neither button starts another.
    void setBusy(bool busy);
    QPushButton *addFolderButton() const { return m_addFolder; }
    QPushButton *exportButton() const { return m_export; }

Q_SIGNALS:
    void addFolderClicked();
    void exportClicked();

private:
    QPushButton *m_addFolder;
    QPushButton *m_export;
};

} // namespace orvy
