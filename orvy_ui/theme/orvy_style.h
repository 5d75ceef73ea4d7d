#pragma once

#include <QProxyStyle>

namespace orvy {

// The application style under the generated style sheet: Fusion for whatever
// the sheet leaves alone, tooltips that wake after 500 ms, no dotted focus
// rectangles (buttons show keyboard focus with their hover colour), check boxes and
// sliders in the theme's colours, and the scroll behaviour on every scroll area.
class OrvyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    OrvyStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // Set on a button while it holds focus that came from the keyboard; the
    // style sheet gives such a button its hover background.
    static constexpr const char *kKeyFocusProperty = "orvyKeyFocus";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace orvy
