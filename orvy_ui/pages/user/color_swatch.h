#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace orvy {

// One choice of the theme card: a 56×56 square (radius 8) with the name and
// the price line under it. A preset is filled with its colour, shows a check
// when it is the colour in force and a lock over a dark veil when the user
// cannot afford it; the custom swatch is a colour wheel with a picker symbol.
// The price reads in `faint`, or in `danger` when out of reach.
//
// A button to the keyboard and to readers: its name is the colour's name, its
// description the price line (and "locked" under a lock), and it is checked
// while selected. Pressing it
// never unchecks it: what is selected is the backend's word.
class ColorSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSquare = 56;
    static constexpr int kRadius = 8;
    static constexpr int kWidth = 68;

    enum class Kind { Preset, Custom };

    struct Look
    {
        bool selected = false;
        bool affordable = true;
    };

    // A preset of `colour`.
    ColorSwatch(const QString &name, const QColor &colour, const QString &price,
                QWidget *parent = nullptr);
    // The custom swatch.
    ColorSwatch(const QString &name, const QString &price, QWidget *parent = nullptr);

    void setLook(const Look &look);
    Kind kind() const { return m_kind; }
    QColor colour() const { return m_colour; }
    QString price() const { return m_price; }
    bool isAffordable() const { return m_look.affordable; }
    // The price line's colour as it is drawn now.
    QColor priceColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override { }

private:
    void setUp();
    void paintPreset(QPainter &painter, const QRectF &square) const;
    void paintCustom(QPainter &painter, const QRectF &square) const;

    Kind m_kind;
    QColor m_colour;
    QString m_price;
    Look m_look;
};

} // namespace orvy
