#pragma once

#include <QLayout>
#include <QList>

namespace orvy {

// Lays items left to right and starts a new line when the next one would not
// fit: swatches, contributor tiles, button pairs that must wrap on narrow
// windows. Its height follows its width.
class OrvyWrapLayout final : public QLayout
{
    Q_OBJECT
public:
    explicit OrvyWrapLayout(QWidget *parent = nullptr, int horizontalSpacing = 12,
                            int verticalSpacing = 12);
    ~OrvyWrapLayout() override;

    int horizontalSpacing() const { return m_hSpacing; }
    int verticalSpacing() const { return m_vSpacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};

} // namespace orvy
