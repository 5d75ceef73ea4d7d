#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace orvy {

class OrvyPill;

// "Installed models", the count pill and, at the right end, the refresh button.
class SectionHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SectionHeader(QWidget *parent = nullptr);

    void setCount(int count);
    OrvyPill *countPill() const { return m_count; }
    QPushButton *refreshButton() const { return m_refresh; }

Q_SIGNALS:
    void refreshClicked();

private:
    QHBoxLayout *m_row;
    OrvyPill *m_count = nullptr;
    int m_shownCount = -1;
    QPushButton *m_refresh;
};

} // namespace orvy
