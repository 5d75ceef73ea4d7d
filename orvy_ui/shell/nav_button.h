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
    // Ctrl+1 ... Ctrl+6: the entry is pressed, and focused, from anywhere in
    // the window; the tooltip names the keys.
    void setShortcutKeys(const QKeySequence &keys);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    QString m_labelKey;
    // Kept apart: a button's shortcut is reset whenever its text changes.
    QKeySequence m_shortcutKeys;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace orvy
