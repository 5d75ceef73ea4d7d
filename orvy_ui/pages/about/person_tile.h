#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace orvy {

class ImageLoadQueue;
class OrvyNetworkImage;
class OrvyText;

// The round avatar of a person: the picture when it arrives, painted over a
// `surfaceAlt` disc; the accent "◎" instead when there is no picture to ask
// for. Decoration: the person's name is read from the tile.
class PersonAvatar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRadius = 18;
    static constexpr const char *kGlyph = "◎";

    // Without an address the glyph shows for good; with one the disc stays
    // plain until the picture has come (and for good when it does not).
    explicit PersonAvatar(const std::optional<QUrl> &picture, ImageLoadQueue *pictures,
                          QWidget *parent = nullptr);

    bool showsGlyph() const { return m_glyph; }
    OrvyNetworkImage *picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_glyph;
    OrvyNetworkImage *m_picture = nullptr;
};

// A tile 220 wide for one person: the avatar, then the name on one line and a
// caption under it, each cut with an ellipsis when too long. Contributors and
// the credited people look the same.
class PersonTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 220;

    PersonTile(const QString &name, const QString &caption, const std::optional<QUrl> &picture,
               ImageLoadQueue *pictures, QWidget *parent = nullptr);

    PersonAvatar *avatar() const { return m_avatar; }
    OrvyText *nameText() const { return m_name; }
    OrvyText *captionText() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PersonAvatar *m_avatar;
    OrvyText *m_name;
    OrvyText *m_caption;
};

} // namespace orvy
