#pragma once

#include <QAbstractButton>

namespace orvy {

// One sidebar entry: symbol and translated label on a rounded surface; the
// whole entry is the pressable area. Reachable with Tab and pressed with
// Space, Enter or Return, like any button.
class ShellNavButton : public QAbstractButton
{
    Q_OBJECT
public:
    ShellNavButton(const QString &symbol, const QString &labelKey, QWidget *parent = nullptr);

    QString labelKey() const { return m_labelKey; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    // Reads the label in the language in force again.
    void refreshText();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_symbol;
    QString m_labelKey;
    bool m_selected = false;
    bool m_hovered = false;
    // The ring shows only when the keyboard brought the focus here; a click
    // or the window opening should not leave a ring behind.
    bool m_keyboardFocus = false;
};

} // namespace orvy
