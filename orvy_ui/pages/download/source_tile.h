#pragma once

#include "core/api/records.h"

#include <QAbstractButton>

namespace orvy {

class OrvyPill;

// One model source in the source column: a radio mark, the source's name and
// its host on the line under it (each cut with an ellipsis), for a signed
// source a third line "Signed · key <fingerprint>", and an "off" pill when the
// source is disabled. The selected tile sits on the soft accent with
// a thin accent border, a filled mark and its name in the accent colour.
// Pressing it (pointer, Space or Enter) only reports the press: whether it is
// selected is the page's to say. Screen readers meet a radio button named by
// the source, described by its host (and its signature, in words).
class SourceTile : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SourceTile(const SourceInfo &source, QWidget *parent = nullptr);

    QString sourceId() const { return m_source.id; }
    const SourceInfo &source() const { return m_source; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    OrvyPill *offPill() const { return m_off; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect textRect() const;

    SourceInfo m_source;
    OrvyPill *m_off = nullptr;
    bool m_hovered = false;
};

} // namespace orvy
