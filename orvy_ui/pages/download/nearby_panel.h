#pragma once

#include "core/api/share_records.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvy {

class NearbyState;
class OrvyPill;
class OrvyText;

// The source column's "On this network" card: the launchers of the room that
// share their models, each with its "Add" button or, once it is a source, an
// "Added" pill; a line while the list is read, when nothing is found, or why
// nothing can be found; "Look again"; and a field to add a source by its
// address. Rows are built again only when what they show changes, so a
// refresh keeps the keyboard focus where it was.
class NearbyPanel : public QWidget
{
    Q_OBJECT
public:
    struct Row
    {
        NearbySourceInfo source;
        bool added = false;
        OrvyText *name = nullptr;
        OrvyText *url = nullptr;
        QPushButton *add = nullptr; // null once added
        OrvyPill *addedPill = nullptr; // null until added
    };

    explicit NearbyPanel(QWidget *parent = nullptr);

    void draw(const NearbyState &state, const QList<SourceInfo> &sources);
    // Empties the address field once its source is added.
    void clearAddress();

    const QList<Row> &rows() const { return m_rows; }
    OrvyText *statusText() const { return m_status; }
    OrvyText *noticeText() const { return m_notice; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLineEdit *addressEdit() const { return m_address; }
    QPushButton *addAddressButton() const { return m_addAddress; }

Q_SIGNALS:
    void refreshClicked();
    void addClicked(const NearbySourceInfo &source);
    void addAddressClicked(const QString &typed);

private:
    void rebuildRows(const QList<NearbySourceInfo> &sources, const QList<bool> &added);
    void submitAddress();

    QPushButton *m_refresh;
    OrvyText *m_status;
    QWidget *m_rowBox;
    QVBoxLayout *m_rowColumn;
    QList<Row> m_rows;
    QLineEdit *m_address;
    QPushButton *m_addAddress;
    OrvyText *m_notice;
};

} // namespace orvy
