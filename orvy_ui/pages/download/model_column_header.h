#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QPushButton;

namespace orvy {

class OrvyPageHeader;

// The top of the model column: the page header ("Available models" and the
// count of the index shown) and, at its right, the button that removes the
// selected source (shown only for a source that can be removed) and the
// refresh button. The header is rebuilt when its subtitle changes; the
// buttons stay, so they keep the keyboard focus through a reload.
class ModelColumnHeader : public QWidget
{
    Q_OBJECT
public:
    explicit ModelColumnHeader(QWidget *parent = nullptr);

    void setSubtitle(const std::optional<QString> &subtitle);
    void setRemovable(bool removable);
    OrvyPageHeader *header() const { return m_header; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void refreshClicked();
    void removeClicked();

private:
    QHBoxLayout *m_row;
    OrvyPageHeader *m_header = nullptr;
    std::optional<QString> m_subtitle;
    QPushButton *m_remove;
    QPushButton *m_refresh;
};

} // namespace orvy
