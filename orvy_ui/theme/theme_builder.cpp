/*
 * Turns a brightness into a complete theme: colour tokens first, then the component themes made
 * from them, then a Qt palette and one style sheet for the whole application. buildOrvyTheme()
 * runs these steps in order, because the style sheet reads component themes that must already be
 * filled in. orvyStyleSheet() joins rule blocks as text, with css() writing the colours and
 * buttonRules() the states of a button look. Where two rules are equally specific the later one
 * wins, so the order of the blocks is part of the result. The colours are written in as values, so
 * a new accent or brightness needs a new build.
 */
#include "theme/theme_builder.h"

#include "core/palette.h"

#include <QStringList>

namespace orvy {

namespace {

// Writes a colour as style-sheet text. An opaque colour becomes #rrggbb; a translucent one keeps
// its alpha on the 0 to 255 scale, not as a fraction, so red at alpha 128 gives rgba(255, 0, 0,
// 128).
QString css(const QColor &c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// No border is written out as none, so the rule also cancels a border from a less specific or
// earlier rule.
QString borderCss(const std::optional<QColor> &border)
{
    return border ? QStringLiteral("1px solid %1").arg(css(*border)) : QStringLiteral("none");
}

// One push-button look as style-sheet rules. Rules are written from the
// weakest state to the strongest because, among equally specific rules, the
// later one wins: normal, hover, focus, pressed, disabled. Focus means focus
// that arrived from the keyboard (OrvyStyle marks it with orvyKeyFocus): the
// button a window happens to focus when it opens must not look hovered. A
// bordered button gives the border's width back from its padding and height,
// so every look has the same outer size.
QString buttonRules(const QString &selector, const OrvyButtonStyle &s)
{
    // The normal state alone decides whether the look has a border. A style with a normal border
    // must also have hovered and disabled borders, since both are dereferenced below without a
    // check.
    const bool bordered = s.normal.border.has_value();
    // min-height covers the content without the border, so the 1 pixel lines at top and bottom
    // come off: a minimum of 36 would be written as 34.
    const int contentHeight = OrvyButtonStyle::kMinHeight - (bordered ? 2 : 0);
    QString out;
    // An arg() call with several strings fills the lowest markers in one pass, and each later call
    // fills the lowest one left. Here the strings take %1 to %4 and the three numbers %5 to %7, so
    // values must stay in marker order.
    out += QStringLiteral(
               "%1 { background: %2; color: %3; border: %4; border-radius: %5px;"
               " padding: 0px %6px; min-height: %7px; font-size: 13px; font-weight: 600; }\n")
               .arg(selector, css(s.normal.background), css(s.normal.foreground),
                    borderCss(s.normal.border))
               .arg(OrvyButtonStyle::kRadius)
               .arg(OrvyButtonStyle::kPaddingX - (bordered ? 1 : 0))
               .arg(contentHeight);
    // A look without a border passes an empty string for %3, so its hover rule changes the
    // background alone.
    out += QStringLiteral("%1:hover { background: %2; %3 }\n")
               .arg(selector, css(s.hovered.background),
                    bordered ? QStringLiteral("border-color: %1;").arg(css(*s.hovered.border))
                             : QString());
    // The attribute name must match OrvyStyle::kKeyFocusProperty. The style repolishes the button
    // when the property changes, which is what makes this rule start or stop applying.
    out += QStringLiteral("%1[orvyKeyFocus=\"true\"] { background: %2; }\n")
               .arg(selector, css(s.focused.background));
    out += QStringLiteral("%1:pressed { background: %2; }\n")
               .arg(selector, css(s.pressed.background));
    // Last, so that a disabled button under the pointer shows this look and not the hover one.
    out += QStringLiteral("%1:disabled { background: %2; color: %3; %4 }\n")
               .arg(selector, css(s.disabled.background), css(s.disabled.foreground),
                    bordered ? QStringLiteral("border-color: %1;").arg(css(*s.disabled.border))
                             : QString());
    return out;
}

} // namespace

// Gives colours to whatever is painted from the palette instead of the style sheet, such as parts
// that Fusion draws.
QPalette orvyPalette(const OrvyTokens &c)
{
    QPalette p;
    p.setColor(QPalette::Window, c.appBg);
    p.setColor(QPalette::WindowText, c.ink);
    // Input areas take surfaceAlt and alternate rows take surface.
    p.setColor(QPalette::Base, c.surfaceAlt);
    p.setColor(QPalette::AlternateBase, c.surface);
    p.setColor(QPalette::Text, c.ink);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.ink);
    p.setColor(QPalette::BrightText, c.onPrimary);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::ToolTipBase, c.chip);
    p.setColor(QPalette::ToolTipText, c.onChip);
    p.setColor(QPalette::PlaceholderText, c.faint);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::LinkVisited, c.accent);
    p.setColor(QPalette::Light, c.surfaceHover);
    p.setColor(QPalette::Midlight, c.surfaceAlt);
    p.setColor(QPalette::Mid, c.line);
    p.setColor(QPalette::Dark, c.lineStrong);
    p.setColor(QPalette::Shadow, c.appBg);
    // setColor() without a group writes the active, inactive and disabled groups alike, so the
    // disabled text colours have to be set after the general ones or they would be overwritten.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, c.faint);
    return p;
}

QString orvyStyleSheet(const OrvyTheme &t)
{
    const OrvyTokens &c = t.colors;
    QString s;

    // Push buttons: an unmarked button is an outlined one (message boxes and
    // other stock dialogs get a quiet look); pages pick a role with the
    // orvyRole property.
    s += buttonRules(QStringLiteral("QPushButton"), t.outlinedButton);
    s += buttonRules(QStringLiteral("QPushButton[orvyRole=\"outlined\"]"), t.outlinedButton);
    // The role blocks must come after the unmarked one. QPushButton:hover is just as specific as
    // QPushButton[orvyRole="filled"], so a hovered filled button would otherwise take the outlined
    // hover background wherever its own hover rule is silent.
    s += buttonRules(QStringLiteral("QPushButton[orvyRole=\"filled\"]"), t.filledButton);
    s += buttonRules(QStringLiteral("QPushButton[orvyRole=\"danger\"]"), t.dangerButton);

    const auto &tb = t.textButton;
    // The unmarked QPushButton rules match these buttons too, so border, padding and height are
    // all stated again to replace the outlined ones. Hover, keyboard focus and pressed share the
    // colours in %5 and %6.
    s += QStringLiteral(
             "QPushButton[orvyRole=\"text\"] { background: transparent; color: %1; border: none;"
             " border-radius: %2px; padding: 0px %3px; min-height: %4px; font-size: 13px; "
             "font-weight: 600; }\n"
             "QPushButton[orvyRole=\"text\"]:hover, "
             "QPushButton[orvyRole=\"text\"][orvyKeyFocus=\"true\"]"
             " { background: %5; color: %6; }\n"
             "QPushButton[orvyRole=\"text\"]:pressed { background: %5; color: %6; }\n"
             "QPushButton[orvyRole=\"text\"]:disabled { background: transparent; color: %7; }\n")
             .arg(css(tb.foreground))
             .arg(OrvyTextButtonTheme::kRadius)
             .arg(OrvyTextButtonTheme::kPaddingX)
             .arg(OrvyTextButtonTheme::kMinHeight)
             .arg(css(tb.backgroundHovered), css(tb.foregroundHovered), css(tb.foregroundDisabled));

    const auto &ib = t.iconButton;
    // One value fills every copy of its marker, so %3 sets both the minimum width and the minimum
    // height and the button starts out square. Tool buttons get this look without needing a role.
    s += QStringLiteral("QPushButton[orvyRole=\"icon\"], QToolButton { background: transparent; "
                        "color: %1; border: none;"
                        " border-radius: %2px; padding: 0px; min-width: %3px; min-height: %3px; }\n"
                        "QPushButton[orvyRole=\"icon\"]:hover, QToolButton:hover,"
                        " QPushButton[orvyRole=\"icon\"][orvyKeyFocus=\"true\"], "
                        "QToolButton[orvyKeyFocus=\"true\"] { background: %4; }\n"
                        "QPushButton[orvyRole=\"icon\"]:disabled, QToolButton:disabled { "
                        "background: transparent; color: %5; }\n")
             .arg(css(ib.icon))
             .arg(OrvyIconButtonTheme::kRadius)
             .arg(OrvyIconButtonTheme::kMinSize)
             .arg(css(ib.hover), css(c.faint));

    // Sliders are drawn by OrvyStyle (round thumb, hover halo), which a
    // style-sheet rule would take over; the sheet leaves them alone.

    const auto &tf = t.textField;
    // The theme's padding is measured to the outer edge, so 1 pixel comes off each side for the
    // border. The last arg() call fills %7 to %10 in order: selection background, selection text,
    // focused border and disabled text.
    s += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox { background: %1; color: %2; border: "
             "1px solid %3;"
             " border-radius: %4px; padding: %5px %6px; font-size: 14px;"
             " selection-background-color: %7; selection-color: %8; }\n"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus { "
             "border-color: %9; }\n"
             "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: %10; }\n")
             .arg(css(tf.fill), css(tf.text), css(tf.border))
             .arg(OrvyTextFieldTheme::kRadius)
             .arg(OrvyTextFieldTheme::kPaddingY - 1)
             .arg(OrvyTextFieldTheme::kPaddingX - 1)
             .arg(css(c.primary), css(c.onPrimary), css(tf.focusedBorder), css(c.faint));

    const auto &pr = t.progress;
    // Equal minimum and maximum heights fix the bar's thickness, and the transparent colour hides
    // the percentage text. The orvyHeight rules that follow win through their attribute selector;
    // a height of 6 gets a radius of 6 / 2 = 3, and 2 gets 1.
    s += QStringLiteral(
             "QProgressBar { background: %1; border: none; border-radius: 2px; min-height: %2px;"
             " max-height: %2px; color: transparent; text-align: center; }\n"
             "QProgressBar::chunk { background: %3; border-radius: 2px; }\n")
             .arg(css(pr.linearTrack))
             .arg(OrvyProgressTheme::kLinearMinHeight)
             .arg(css(pr.indicator));
    // Thinner and thicker bars some pages ask for, chosen with orvyHeight.
    for (const int h : { 2, 6 })
        s += QStringLiteral("QProgressBar[orvyHeight=\"%1\"] { min-height: %1px; max-height: %1px; "
                            "border-radius: %2px; }\n"
                            "QProgressBar[orvyHeight=\"%1\"]::chunk { border-radius: %2px; }\n")
                 .arg(h)
                 .arg(h / 2);

    const auto &sb = t.scrollBar;
    const int m = OrvyScrollBarTheme::kMargin;
    // The margin lies inside the bar's width, once on each side, so it is added twice to leave the
    // handle its full thickness: a thickness of 6 with a margin of 3 would give 12.
    const int thick = OrvyScrollBarTheme::kThickness + 2 * m;
    // Handles keep at least 28 pixels of length, so they can still be grabbed in very long
    // content. The line buttons shrink to nothing and the page areas are left unpainted, so only
    // the handle shows.
    s += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: %1px; margin: %2px; }\n"
             "QScrollBar:horizontal { background: transparent; height: %1px; margin: %2px; }\n"
             "QScrollBar::handle:vertical { background: %3; border-radius: %4px; min-height: 28px; "
             "}\n"
             "QScrollBar::handle:horizontal { background: %3; border-radius: %4px; min-width: "
             "28px; }\n"
             "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %5; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
             "background: none; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
             "QAbstractScrollArea { border: none; background: transparent; }\n"
             "QAbstractScrollArea::corner { background: transparent; }\n")
             .arg(thick)
             .arg(m)
             .arg(css(sb.thumb))
             .arg(OrvyScrollBarTheme::kThumbRadius)
             .arg(css(sb.thumbActive));

    const auto &tt = t.tooltip;
    // OrvyStyle::styleHint() cuts the tooltip window with the same kRadius, so the background and
    // the window's mask round off together.
    s += QStringLiteral(
             "QToolTip { background-color: %1; color: %2; border: none; border-radius: %3px;"
             " padding: 5px 9px; font-size: %4px; }\n")
             .arg(css(tt.background), css(tt.text))
             .arg(OrvyTooltipTheme::kRadius)
             .arg(OrvyTooltipTheme::kTextSize);

    const auto &mn = t.menu;
    // The radius is shared with the menu mask in OrvyStyle::styleHint(). %3 colours both the outer
    // border and the separators.
    s += QStringLiteral(
             "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
             " padding: 4px; font-size: 13px; }\n"
             "QMenu::item { padding: 7px 16px; border-radius: 6px; background: transparent; }\n"
             "QMenu::item:selected { background: %5; }\n"
             "QMenu::item:disabled { color: %6; }\n"
             "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }\n")
             .arg(css(mn.background), css(mn.text), css(mn.border))
             .arg(OrvyMenuTheme::kRadius)
             .arg(css(c.surfaceHover), css(c.faint));

    // The smallest outer height is 22 + 2 * 9 + 2 * 1 = 42 pixels. No arrow is styled here: the
    // one shown over the drop-down area is the label that OrvyStyle lays there. The popup list
    // repeats %1 to %3, so it matches the closed box.
    s += QStringLiteral(
             "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
             " padding: 9px 12px; min-height: 22px; font-size: 14px; }\n"
             "QComboBox:focus, QComboBox:on { border-color: %5; }\n"
             "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
             " width: 22px; border: none; background: transparent; }\n"
             "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
             " selection-background-color: %6; selection-color: %2; outline: none; padding: 4px; "
             "}\n")
             .arg(css(c.surfaceAlt), css(c.ink), css(c.fieldLine))
             .arg(OrvyMenuTheme::kRadius)
             .arg(css(c.accent), css(c.surfaceHover));

    const auto &dl = t.dialog;
    s += QStringLiteral("QDialog, QMessageBox { background: %1; }\n"
                        "QMessageBox QLabel { color: %2; font-size: 13px; }\n")
             .arg(css(dl.background), css(dl.content));

    // Only the text and its spacing are set. With no rule for the indicator, the check box itself
    // stays with OrvyStyle::drawPrimitive().
    s += QStringLiteral("QCheckBox, QRadioButton { color: %1; spacing: 8px; font-size: 13px; }\n"
                        "QCheckBox:disabled, QRadioButton:disabled { color: %2; }\n")
             .arg(css(c.ink), css(c.faint));
    return s;
}

// Accent and contrast are read from OrvyPalette at the time of the call, so the returned theme is
// a snapshot and does not follow later changes to them.
OrvyTheme buildOrvyTheme(OrvyBrightness brightness)
{
    OrvyTheme t;
    t.brightness = brightness;
    t.colors
        = OrvyTokens::forBrightness(brightness, OrvyPalette::accent(), OrvyPalette::contrast());
    // A reference to the theme's own tokens, so they must be assigned before anything below is
    // derived from them.
    const OrvyTokens &c = t.colors;
    t.text = orvyTextStyles(c);
    t.filledButton = orvyFilledButtonStyle(c);
    t.outlinedButton = orvyOutlinedButtonStyle(c);
    t.dangerButton = orvyDangerButtonStyle(c);
    t.textButton = OrvyTextButtonTheme::from(c);
    t.iconButton = OrvyIconButtonTheme::from(c);
    t.slider = OrvySliderTheme::from(c);
    t.switches = OrvySwitchTheme::from(c);
    t.progress = OrvyProgressTheme::from(c);
    t.tooltip = OrvyTooltipTheme::from(c);
    t.notice = OrvyNoticeTheme::from(c);
    t.dialog = OrvyDialogTheme::from(c);
    t.menu = OrvyMenuTheme::from(c);
    t.segmented = OrvySegmentedTheme::from(c);
    t.textField = OrvyTextFieldTheme::from(c);
    t.scrollBar = OrvyScrollBarTheme::from(c);
    t.card = OrvyCardTheme::from(c);
    t.divider = c.line;
    t.palette = orvyPalette(c);
    // Has to come after the component themes above, since the rules are written from the values
    // stored in t; a theme assigned later would be missing from the sheet.
    t.styleSheet = orvyStyleSheet(t);
    return t;
}

} // namespace orvy
