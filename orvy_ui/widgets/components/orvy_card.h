#pragma once

#include "theme/orvy_color_ref.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLayout;

namespace orvy {

// A rounded panel (radius 12, `surface`, 1-wide border) around one piece of
// content, with padding inside the border. With clip set the content is cut
// to the rounded outline (a cover picture follows the corners); without it
// content that reaches the edges keeps square corners over the border.
class OrvyCard : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QMargins padding { 20, 20, 20, 20 };
        std::optional<OrvyColorRef> borderColor; // none: `line`
        bool clip = false;
    };

    static constexpr int kRadius = 12;

    OrvyCard(QWidget *child, const Options &options, QWidget *parent = nullptr);
    // Convenience: the content is a plain widget holding `content`.
    OrvyCard(QLayout *content, const Options &options, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool clips() const { return m_options.clip; }
    QColor borderColour() const;
    // For cards whose border follows their state (a hovered model card);
    // none goes back to `line`.
    void setBorderColor(const std::optional<OrvyColorRef> &colour);
    // The colour painted outside the rounded corners when clipping; the page
    // background unless told otherwise.
    void setOutsideColour(const OrvyColorRef &colour);
    QColor outsideColour() const { return m_outside.resolve(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    class Corners;
    void build(QWidget *child);

    Options m_options;
    QWidget *m_child = nullptr;
    QPointer<Corners> m_corners;
    OrvyColorRef m_outside { &OrvyColors::appBg };
};

} // namespace orvy
