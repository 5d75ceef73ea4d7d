#pragma once

#include "core/pages/theme_color.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace orvy {

class ColorSwatch;
class OrvyText;

// The theme colour card: the title and prices, the refund time left (only
// for a signed-in user with one), and the eight presets and the custom
// swatch in a wrapping row.
class ThemeCard : public QWidget
{
    Q_OBJECT
public:
    explicit ThemeCard(QWidget *parent = nullptr);

    // `refundSeconds` none hides the hint (no user, or nothing to refund).
    void setView(const ThemeCardRules &rules, std::optional<int> refundSeconds);

    OrvyText *refundText() const { return m_refund; }
    const QList<ColorSwatch *> &presetSwatches() const { return m_presets; }
    ColorSwatch *customSwatch() const { return m_custom; }

Q_SIGNALS:
    // A preset's six digits, whatever its state (locked, already selected).
    void presetClicked(const QString &hex);
    void customClicked();

private:
    OrvyText *m_refund;
    QList<ColorSwatch *> m_presets;
    ColorSwatch *m_custom;
};

} // namespace orvy
