#pragma once

#include <QProxyStyle>

// The application style under the generated style sheet: Fusion for whatever
// the sheet leaves alone, tooltips that wake after 500 ms, no dotted focus
// rectangles (our controls show focus with their own colours), check boxes in
// the theme's colours, and the scroll behaviour on every scroll area.
class OrvyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    OrvyStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};
