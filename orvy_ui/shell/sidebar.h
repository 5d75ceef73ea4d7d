#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace orvy {

class OrvyText;
class ShellController;
class ShellNavButton;

// The fixed column at the left: brand, "MENU", the six entries, and at the
// bottom the backend's version and platform. Draws the controller's state;
// pressing an entry asks the controller to show that page.
class ShellSidebar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 248;

    explicit ShellSidebar(ShellController *controller, QWidget *parent = nullptr);

    // Reads the page index, the settings and the language again.
    void refresh();

    const QList<ShellNavButton *> &navButtons() const { return m_buttons; }
    QString versionText() const;
    QString platformText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ShellController *m_controller;
    QList<ShellNavButton *> m_buttons;
    OrvyText *m_version;
    OrvyText *m_platform;
};

// The brand mark: the "◎" glyph in a rounded square, then the name and the
// subtitle. Fixed texts, the same in every language.
class ShellBrand : public QWidget
{
    Q_OBJECT
public:
    explicit ShellBrand(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvy
