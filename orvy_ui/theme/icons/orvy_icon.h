#pragma once

#include "theme/orvy_color_ref.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPainter;

namespace orvy {

// Symbols of the material icon font, which is built into the program as a
// resource (the system copy is not needed at run time). A symbol is named as
// in the font ("dashboard", "cloud_off"); unknown names draw nothing.
class OrvyIcon
{
public:
    // Registers the bundled font once; safe to call any number of times.
    static bool ensureFontLoaded();
    static QString fontFamily();
    static QFont font(qreal pixelSize);

    static std::optional<char32_t> codepoint(const QString &name);
    static bool has(const QString &name);
    // The symbols the pages use; each is known to the bundled font.
    static QStringList pageSymbols();

    static void paint(QPainter &painter, const QRectF &box, const QString &name,
                      const QColor &colour, qreal pixelSize = 0);
    static QPixmap pixmap(const QString &name, int size, const QColor &colour,
                          qreal devicePixelRatio = 1.0);
    // An icon whose colour is read when it is drawn, so it follows the theme;
    // a disabled icon is drawn in `faint`.
    static QIcon icon(const QString &name, const OrvyColorRef &colour);
};

// A symbol as a widget: a square of `size` with the glyph centred, its colour
// read at paint time.
class OrvyIconLabel : public QWidget
{
    Q_OBJECT
public:
    OrvyIconLabel(const QString &name, int size, const OrvyColorRef &colour,
                  QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    void setColour(const OrvyColorRef &colour);
    QColor colour() const { return m_colour.resolve(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    OrvyColorRef m_colour;
};

} // namespace orvy
