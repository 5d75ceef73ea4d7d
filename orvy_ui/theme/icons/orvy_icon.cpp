/*
 * Draws named icons as glyphs of a bundled font. A name is looked up in a table read from the
 * codepoints resource, and OrvyIcon::paint() draws the character; pixmaps, QIcons and
 * OrvyIconLabel all end up there. The table and the font family are each loaded on first use and
 * kept for the life of the process, including a failed result. Colours are held as references and
 * resolved at paint time, so icons follow a theme change on their next repaint.
 */
#include "theme/icons/orvy_icon.h"

#include "core/palette.h"
#include "theme/icons/painted_icon_engine.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace orvy {

namespace {

const QString kFontResource = QStringLiteral(":/orvy/icons/MaterialIcons-Regular.ttf");
const QString kCodepointsResource = QStringLiteral(":/orvy/icons/codepoints");

// "name hex" per line, generated at build time from the font package's list.
const QHash<QString, char32_t> &codepoints()
{
    // If the resource cannot be opened the table stays empty: has() is then false for each name
    // and paint() draws nothing.
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> map;
        QFile file(kCodepointsResource);
        if (!file.open(QIODevice::ReadOnly))
            return map;
        while (!file.atEnd()) {
            const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
            bool ok = false;
            // Lines that are not exactly a name, one space and a hex number are skipped. A line
            // such as "close e5cd" stores 58829, and a repeated name keeps its last value.
            if (parts.size() == 2) {
                const uint value = parts[1].toUInt(&ok, 16);
                if (ok)
                    map.insert(QString::fromLatin1(parts[0]), value);
            }
        }
        return map;
    }();
    return table;
}

// Backs the QIcons made by OrvyIcon::icon(). It keeps the name and colour reference instead of
// pixels, so the icon is drawn afresh for the size and mode asked for.
class GlyphIconEngine : public OrvyPaintedIconEngine
{
public:
    GlyphIconEngine(QString name, OrvyColorRef colour)
        : m_name(std::move(name))
        , m_colour(colour)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QColor colour = mode == QIcon::Disabled ? OrvyColors::faint() : m_colour.resolve();
        OrvyIcon::paint(*painter, rect, m_name, colour);
    }

    // The copy carries the colour reference, not a resolved colour, so copied icons follow the
    // theme too. The caller owns it.
    QIconEngine *clone() const override { return new GlyphIconEngine(m_name, m_colour); }
    QString key() const override { return QStringLiteral("OrvyGlyph"); }
    QString iconName() override { return m_name; }
    // An unknown name counts as a null icon, matching paint(), which would draw nothing for it.
    bool isNull() override { return !OrvyIcon::has(m_name); }

private:
    QString m_name;
    OrvyColorRef m_colour;
};

} // namespace

namespace {
// The family name the bundled font registers under; empty if it failed.
const QString &loadedFamily()
{
    // addApplicationFont() returns -1 on failure. It needs the application object, so the first
    // call must come after that has been created.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(kFontResource);
        const QStringList families
            = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}
} // namespace

bool OrvyIcon::ensureFontLoaded()
{
    return !loadedFamily().isEmpty();
}

QString OrvyIcon::fontFamily()
{
    const QString &family = loadedFamily();
    // If the bundled font did not load, this name still lets an installed font of that family
    // serve.
    return family.isEmpty() ? QStringLiteral("Material Icons") : family;
}

QFont OrvyIcon::font(qreal pixelSize)
{
    QFont f(fontFamily());
    // Qt rejects a pixel size of zero or less, so tiny sizes become 1; 17.6 rounds to 18.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    // Without merging, a glyph the icon font lacks is not replaced by some other font's character
    // at the same code point.
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

std::optional<char32_t> OrvyIcon::codepoint(const QString &name)
{
    const auto &table = codepoints();
    const auto it = table.constFind(name);
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

bool OrvyIcon::has(const QString &name)
{
    return codepoint(name).has_value();
}

QStringList OrvyIcon::pageSymbols()
{
    // A fixed list of names; nothing here checks them against the table, so use has() to learn
    // whether one can be drawn.
    return {
        QStringLiteral("dashboard"),
        QStringLiteral("terrain"),
        QStringLiteral("download"),
        QStringLiteral("tune"),
        QStringLiteral("info"),
        QStringLiteral("info_outline"),
        QStringLiteral("person"),
        QStringLiteral("sync"),
        QStringLiteral("error"),
        QStringLiteral("error_outline"),
        QStringLiteral("cloud_off"),
        QStringLiteral("inbox"),
        QStringLiteral("minimize"),
        QStringLiteral("crop_square"),
        QStringLiteral("filter_none"),
        QStringLiteral("close"),
        QStringLiteral("refresh"),
        QStringLiteral("fullscreen"),
        QStringLiteral("present_to_all"),
        QStringLiteral("brightness_6"),
        QStringLiteral("contrast"),
        QStringLiteral("folder_open"),
        QStringLiteral("delete"),
        QStringLiteral("delete_outline"),
        QStringLiteral("play_arrow"),
        QStringLiteral("rocket_launch"),
        QStringLiteral("check_circle"),
        QStringLiteral("verified"),
        QStringLiteral("cancel"),
        QStringLiteral("replay"),
        QStringLiteral("clear_all"),
        QStringLiteral("palette"),
        QStringLiteral("casino"),
        QStringLiteral("shuffle"),
        QStringLiteral("logout"),
        QStringLiteral("login"),
        QStringLiteral("star"),
        QStringLiteral("event_available"),
        QStringLiteral("lock"),
        QStringLiteral("code"),
        QStringLiteral("favorite"),
        QStringLiteral("explore"),
        QStringLiteral("dark_mode"),
        QStringLiteral("light_mode"),
        QStringLiteral("brightness_auto"),
        QStringLiteral("shield"),
        QStringLiteral("colorize"),
        QStringLiteral("check"),
        QStringLiteral("add"),
        QStringLiteral("open_in_new"),
        QStringLiteral("memory"),
        QStringLiteral("language"),
        QStringLiteral("storage"),
        QStringLiteral("update"),
        QStringLiteral("warning_amber"),
        QStringLiteral("person_outline"),
        QStringLiteral("visibility"),
        QStringLiteral("visibility_off"),
        QStringLiteral("image"),
        QStringLiteral("school"),
        QStringLiteral("public"),
        QStringLiteral("arrow_back"),
        QStringLiteral("arrow_forward"),
        QStringLiteral("home"),
        QStringLiteral("expand_more"),
        QStringLiteral("expand_less"),
    };
}

void OrvyIcon::paint(QPainter &painter, const QRectF &box, const QString &name,
                     const QColor &colour, qreal pixelSize)
{
    // An unknown name leaves the painter and the box untouched.
    const auto cp = codepoint(name);
    if (!cp)
        return;
    // Without a positive pixelSize the glyph fits the shorter side: a box of 24 by 18 gives 18.
    const qreal size = pixelSize > 0 ? pixelSize : qMin(box.width(), box.height());
    // The painter belongs to the caller, so its font, pen and hints are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size));
    painter.setPen(colour);
    // Built from UCS-4 because a code point above FFFF needs two QChars.
    const char32_t ucs4[] = { *cp };
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(ucs4, 1));
    painter.restore();
}

QPixmap OrvyIcon::pixmap(const QString &name, int size, const QColor &colour,
                         qreal devicePixelRatio)
{
    // Sized in device pixels but painted in logical ones: size 20 at a ratio of 1.5 gives 30 by 30
    // pixels, drawn on as 20 by 20. The ratio must be set before the painter is opened.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined pixels, so it is cleared before the glyph goes on.
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, QRectF(0, 0, size, size), name, colour);
    return pm;
}

QIcon OrvyIcon::icon(const QString &name, const OrvyColorRef &colour)
{
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(name, colour));
}

OrvyIconLabel::OrvyIconLabel(const QString &name, int size, const OrvyColorRef &colour,
                             QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_colour(colour)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OrvyIconLabel::setName(const QString &name)
{
    m_name = name;
    // A repaint is enough, since the size hint comes from m_size and not from the name. An unknown
    // name leaves an empty square of the same size.
    update();
}

void OrvyIconLabel::setColour(const OrvyColorRef &colour)
{
    m_colour = colour;
    update();
}

QSize OrvyIconLabel::sizeHint() const
{
    return { m_size, m_size };
}

void OrvyIconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // m_size fixes the glyph size, so in a larger widget the icon stays centred and does not grow.
    OrvyIcon::paint(painter, QRectF(rect()), m_name,
                    isEnabled() ? m_colour.resolve() : OrvyColors::faint(), m_size);
}

} // namespace orvy
