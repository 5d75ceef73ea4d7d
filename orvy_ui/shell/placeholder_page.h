#pragma once

#include <QWidget>

namespace orvy {

// A page that is not built yet: its title and a short "coming soon" line, so
// the shell can be used and tested before every page exists.
class ShellPlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    ShellPlaceholderPage(int index, const QString &titleKey, QWidget *parent = nullptr);

    int index() const { return m_index; }

private:
    int m_index;
};

} // namespace orvy
