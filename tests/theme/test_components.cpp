// The shared components as real widgets: what they lay out and what they
// paint, in both themes.
#include "core/palette.h"
#include "widgets/components.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvy;

namespace {

// Gives the height a layout would grant at this width. Wrapping widgets answer through
// heightForWidth(); for the others the width plays no part and the size hint decides.
int heightAt(QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                       : widget->sizeHint().height();
}

// A solid block that fills whatever space it is given.
class Block : public QWidget
{
public:
    // Without a layout or a size hint of its own the block would have no smallest size, so it sets
    // one.
    explicit Block(QColor colour)
        : m_colour(colour)
    {
        setMinimumSize(10, 10);
    }

protected:
    // Paints its whole rectangle with no rounding, so that any rounding seen in a grab comes from
    // the widget around it.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

} // namespace

// Most checks here compare exact pixel sizes. A text line's height is its font size times its line
// factor, rounded up, and the widget heights are sums of such lines and fixed gaps. Colour checks
// read pixels from a grab or ask the widget for its current colour.
class TestComponents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Accent and brightness are global, and some tests flip the brightness, so both are put back
    // before each test and each data row.
    void init()
    {
        OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
        OrvyColors::setDark(true);
    }

    // The page header treats an empty subtitle like an absent one, unlike the section title
    // further down, which is why both cases have a row.
    void pageHeaderSubtitleGap_data()
    {
        QTest::addColumn<std::optional<QString>>("subtitle");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("text") << std::optional<QString>(
            QStringLiteral("All models on this computer"))
                              << true;
    }

    // Measures the header without showing it. With a subtitle the sum is 29 + 6 + 21 = 56, where
    // 21 is 13 × 1.6 = 20.8 rounded up; without one it is 29.
    void pageHeaderSubtitleGap()
    {
        QFETCH(std::optional<QString>, subtitle);
        QFETCH(bool, shown);
        OrvyPageHeader header(QStringLiteral("Library"), subtitle);
        const int titleLine = 29; // 22 × 1.3, rounded up
        // A subtitle that is not shown has no text widget at all, not a hidden one, so callers of
        // subtitleText() must expect null.
        QCOMPARE(header.subtitleText() != nullptr, shown);
        // Title alone: exactly its line, no gap under it; with a subtitle, 6
        // of space and one 13 × 1.6 line.
        QCOMPARE(heightAt(&header, 600), shown ? titleLine + 6 + 21 : titleLine);
    }

    // The trailing widget starts 2 pixels below the top of the title and 16 to the right of it.
    void pageHeaderTrailingSitsTwoLower()
    {
        auto *trailing = new QPushButton(QStringLiteral("Refresh"));
        OrvyPageHeader header(QStringLiteral("Downloads"), QStringLiteral("3 models ready"),
                              trailing);
        // The header gets exactly its own height, so no spare space can shift the two children and
        // spoil their y positions.
        header.resize(600, heightAt(&header, 600));
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QCOMPARE(trailing->y(), 2);
        QCOMPARE(header.titleText()->y(), 0);
        // QRect::right() is the last pixel inside the rectangle, one less than left plus width, so
        // 1 is taken off to get the clear pixels between the two.
        QCOMPARE(trailing->geometry().left() - header.titleText()->geometry().right() - 1, 16);
    }

    // Here an empty subtitle still takes up its line. Absent gives 21; empty and filled both give
    // 21 + 4 + 18 = 43, so a title keeps its height when its text comes later.
    void sectionTitleEmptyVersusAbsentSubtitle_data()
    {
        QTest::addColumn<std::optional<QString>>("subtitle");
        QTest::addColumn<int>("height");
        QTest::newRow("absent") << std::optional<QString>() << 21; // 15 × 1.4
        QTest::newRow("empty") << std::optional<QString>(QString()) << 21 + 4 + 18; // + 12 × 1.5
        QTest::newRow("text") << std::optional<QString>(QStringLiteral("From the built-in source"))
                              << 21 + 4 + 18;
    }

    void sectionTitleEmptyVersusAbsentSubtitle()
    {
        QFETCH(std::optional<QString>, subtitle);
        QFETCH(int, height);
        OrvySectionTitle title(QStringLiteral("Sources"), subtitle);
        // Presence follows the optional itself and not its contents: an optional that holds an
        // empty string still gets a text widget.
        QCOMPARE(title.subtitleText() != nullptr, subtitle.has_value());
        QCOMPARE(heightAt(&title, 500), height);
    }

    // The heights are those of the content alone; the test adds padding and border. The tile sets
    // a floor of 34, so a lone 21-pixel title does not count, while title, gap and detail make 47
    // and exceed it. With the 12 gap and a 40-high button the content reaches 99.
    void messageDetailGap_data()
    {
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<int>("contentHeight");
        // Title line 14 × 1.45 → 21, beside the 34-high tile, which wins.
        QTest::newRow("title only") << std::optional<QString>() << false << 34;
        QTest::newRow("empty detail") << std::optional<QString>(QString()) << false << 34;
        QTest::newRow("detail") << std::optional<QString>(
            QStringLiteral("Cannot reach the backend"))
                                << false << 21 + 6 + 20;
        QTest::newRow("detail and action")
            << std::optional<QString>(QStringLiteral("Cannot reach the backend")) << true
            << 21 + 6 + 20 + 12 + 40;
    }

    // Traces each row through the whole box: 34 becomes 34 + 40 + 2 = 76, 47 becomes 89, and 99
    // becomes 141.
    void messageDetailGap()
    {
        QFETCH(std::optional<QString>, detail);
        QFETCH(bool, withAction);
        QFETCH(int, contentHeight);
        QAbstractButton *action = withAction ? new QPushButton(QStringLiteral("Retry")) : nullptr;
        OrvyMessage message({ QStringLiteral("Error"), detail, QStringLiteral("cloud_off"),
                              &OrvyColors::danger, action });
        // An empty detail counts as none, so it makes neither a widget nor a gap.
        QCOMPARE(message.detailText() != nullptr, detail && !detail->isEmpty());
        // The button keeps its own behaviour and gets the outlined look.
        if (action)
            QCOMPARE(action->property(kOrvyRoleProperty).toString(), QStringLiteral("outlined"));
        // Pins the button to the 40 that the data row counts on, whatever height its style would
        // ask for.
        if (withAction)
            action->setFixedHeight(40);
        // Padding 20 above and below plus the 1-wide border on each side.
        QCOMPARE(heightAt(&message, 640), contentHeight + 2 * 20 + 2);
        // The message was given the colour as a function, so the symbol is compared with what that
        // function returns now.
        QCOMPARE(message.symbol()->colour(), OrvyColors::danger());
    }

    // The label column has a fixed width and the value gets the rest. A label too long for its
    // column must wrap and make the row taller, not push the value aside.
    void fieldRowLabelWrapsInItsColumn()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *row
            = new OrvyFieldRow(QStringLiteral("Folder where downloaded teaching models are kept"),
                               QStringLiteral("/home/teacher/.ORVY/model"), true);
        layout->addWidget(row);
        // The stretch takes the spare height of the 300-pixel host. Without it the row could be
        // stretched, and its height would say nothing about its text.
        layout->addStretch(1);
        host.resize(520, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        OrvyText *label = row->labelText();
        QCOMPARE(label->width(), OrvyFieldRow::kLabelWidth);
        QVERIFY(label->lineCount(label->width()) >= 2);
        QCOMPARE(row->valueText()->x(), OrvyFieldRow::kLabelWidth);
        // The layout has no margins, so the row is as wide as the host, 520, and the value takes
        // whatever the label column leaves.
        QCOMPARE(row->valueText()->width(), 520 - OrvyFieldRow::kLabelWidth);
        QCOMPARE(row->valueText()->y(), 6);
        QCOMPARE(label->y(), 6);
        // The row grows to the wrapped label, with 6 below it.
        QCOMPARE(row->height(), 6 + label->heightForWidth(OrvyFieldRow::kLabelWidth) + 6);
        // The last constructor argument of the row, true here, is what makes the value selectable.
        QVERIFY(row->valueText()->isSelectable());
    }

    void longPathWrapsAnywhere()
    {
        // A path with no spaces still wraps inside the value column.
        const QString path = QStringLiteral("/media/usb/ORVY/.ORVY/model/") + QString(60, u'x');
        // A run of 60 equal letters offers no space or slash to break at, so only breaking inside
        // a word can keep it within the column.
        OrvyFieldRow row(QStringLiteral("Models"), path, true);
        // A minimum width of 0 lets a layout make the column narrower than the path; otherwise one
        // long path could force the whole window wider.
        QCOMPARE(row.valueText()->minimumSizeHint().width(), 0);
        QVERIFY(row.valueText()->lineCount(200) >= 3);
        // Each line is 13 × 1.55 = 20.15, rounded up to 21, so three lines need 63 pixels.
        QCOMPARE(row.valueText()->heightForWidth(200),
                 row.valueText()->lineCount(200) * 21); // 13 × 1.55
    }

    void paragraphWithAMaximumWidthKeepsAllItsLines()
    {
        // A layout wider than the paragraph's maximum width still gives it
        // room for every line it wraps to at that maximum.
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *text = new OrvyText(
            QStringLiteral("Pick a model and explain rotation, revolution and the seasons "
                           "with an interactive scene."),
            { 13, QFont::Normal, 0, 1.6, &OrvyColors::muted });
        // The limit has to be on the text before the layout measures it: the layout offers up to
        // 700, but the widget can take only 200.
        text->setMaximumWidth(200);
        layout->addWidget(text);
        layout->addStretch(1);
        host.resize(700, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(text->width(), 200);
        QVERIFY(text->lineCount(200) >= 2);
        // A layout may ask for the height at its own width of 700. The text must answer for the
        // 200 it will really get, or it would be granted too few lines and lose the rest.
        QCOMPARE(text->heightForWidth(700), text->heightForWidth(200));
        // The stretch below the text takes the remaining height, so the text's height is exactly
        // its line count times its line height.
        QCOMPARE(text->height(), text->lineCount(200) * text->look().linePx());
    }

    // A teacher's note keeps the lines it was typed in: a line break in a
    // wrapping text starts a new line, however wide the text may be.
    void lineBreaksStartNewLines()
    {
        OrvyText text(QStringLiteral("Tilt the axis\nthen ask why\n\nand wait"),
                      { 13, QFont::Normal, 0, 1.5, &OrvyColors::ink });
        // At 2000 pixels nothing wraps for lack of room, so the four lines come from the three
        // line breaks alone, and the blank line between two of them counts as one.
        QCOMPARE(text.lineCount(2000), 4);
        QCOMPARE(text.heightForWidth(2000), 4 * text.look().linePx());
        // Laying the text out in lines must not change what is stored: the line breaks come back
        // as they were given.
        QCOMPARE(text.text(), QStringLiteral("Tilt the axis\nthen ask why\n\nand wait"));
    }

    // Covers the three ways to get at a value: dragging, Ctrl+A and Ctrl+C. The row made with
    // false as its last argument shows that a plain value refuses them.
    void selectableValueCopies()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *row = new OrvyFieldRow(QStringLiteral("API"),
                                     QStringLiteral("http://127.0.0.1:17890"), true);
        auto *plain = new OrvyFieldRow(QStringLiteral("Version"), QStringLiteral("1.0.0"), false);
        layout->addWidget(row);
        layout->addWidget(plain);
        host.resize(500, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        OrvyText *value = row->valueText();

        // Dragging across the start of the value selects what it crossed.
        QTest::mousePress(value, Qt::LeftButton, {}, QPoint(0, 8));
        // The end point is measured with the widget's own font, so the drag stops right after
        // "http" whichever font is installed.
        QTest::mouseMove(value,
                         QPoint(value->fontMetrics().horizontalAdvance(QStringLiteral("http")), 8));
        QTest::mouseRelease(
            value, Qt::LeftButton, {},
            QPoint(value->fontMetrics().horizontalAdvance(QStringLiteral("http")), 8));
        QCOMPARE(value->selectedText(), QStringLiteral("http"));

        value->setFocus();
        // Selecting everything replaces the dragged "http", so the copy that follows must yield
        // the whole address and not the earlier part.
        QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(value->selectedText(), QStringLiteral("http://127.0.0.1:17890"));
        QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:17890"));

        // Plain values do not take part.
        QVERIFY(!plain->valueText()->isSelectable());
        // Double-clicking normally picks a word in selectable text; here the selection has to stay
        // empty.
        QTest::mouseDClick(plain->valueText(), Qt::LeftButton);
        QVERIFY(plain->valueText()->selectedText().isEmpty());
    }

    // Grabs one and the same pill under both themes, with no call on the pill in between. The pill
    // holds its colour as a function, so it must look the colour up when it paints instead of
    // keeping the value it had when made.
    void colouredPillFollowsThemeFlip()
    {
        OrvyPill pill(QStringLiteral("v1.2.0"), &OrvyColors::accent, false);
        pill.resize(pill.sizeHint());
        // A point inside the capsule, left of the label, right of the rounded end.
        const QPoint inside(pill.height() / 2 + 1, 2);

        OrvyColors::setDark(true);
        QCOMPARE(pill.grab().toImage().pixelColor(inside), QColor::fromRgb(0x26334A));
        OrvyColors::setDark(false);
        // Same pixel, same pill: just the global brightness has changed since the first grab.
        QCOMPARE(pill.grab().toImage().pixelColor(inside), QColor::fromRgb(0xECF3FF));
    }

    // The height is 3 + 14 + 3 = 20, since 11 × 1.25 = 13.75 rounds up to 14. The optional symbol
    // changes the width only by itself and its gap.
    void neutralPillAndSize()
    {
        OrvyPill plain(QStringLiteral("off"), true);
        OrvyPill withSymbol(QStringLiteral("off"), true, QStringLiteral("lock"));
        // 3 + 11 × 1.25 (rounded up) + 3
        QCOMPARE(plain.sizeHint().height(), 20);
        // Both pills hold the same text, so the difference in width is the symbol, 11, plus the 4
        // between symbol and label.
        QCOMPARE(withSymbol.sizeHint().width() - plain.sizeHint().width(), 11 + 4);
        QCOMPARE(plain.currentColours().background, OrvyColors::surfaceAlt());
    }

    void outcomePill_data()
    {
        QTest::addColumn<OrvyOutcome>("outcome");
        QTest::addColumn<OrvyColorRef>("color");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("success") << OrvyOutcome::Success << OrvyColorRef(&OrvyColors::ok)
                                 << QStringLiteral("check");
        QTest::newRow("failure") << OrvyOutcome::Failure << OrvyColorRef(&OrvyColors::danger)
                                 << QStringLiteral("error");
    }

    // A pill made for an outcome takes the outcome's colour and its inline
    // symbol: it draws as that pill made by hand would.
    void outcomePill()
    {
        QFETCH(OrvyOutcome, outcome);
        QFETCH(OrvyColorRef, color);
        QFETCH(QString, symbol);
        OrvyPill pill(QStringLiteral("Applied"), outcome);
        // The third argument is false so that this pill paints in its given colour and not in the
        // neutral one.
        OrvyPill byHand(QStringLiteral("Applied"), color, false, symbol);
        QCOMPARE(pill.outcome(), outcome);
        // The sizes are compared first: a missing symbol would show here as a narrower pill, which
        // is easier to read than two images that differ.
        QCOMPARE(pill.sizeHint(), byHand.sizeHint());
        pill.resize(pill.sizeHint());
        byHand.resize(byHand.sizeHint());
        // Compares whole images, so colour, symbol and text placement all have to agree at once.
        QCOMPARE(pill.grab().toImage(), byHand.grab().toImage());
    }

    void cardClipping_data()
    {
        QTest::addColumn<bool>("clip");
        QTest::newRow("clipped") << true;
        QTest::newRow("not clipped") << false;
    }

    void cardClipping()
    {
        QFETCH(bool, clip);
        // Empty margins let the block reach the card's border; with padding its square corner
        // would never come near the rounded one, and both rows would look alike.
        OrvyCard card(new Block(Qt::red), OrvyCard::Options { QMargins(), std::nullopt, clip });
        card.resize(120, 80);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QImage image = card.grab().toImage();
        // Content reaching the border: its square corner covers the rounded
        // border without clip; with clip the page background shows outside
        // the rounded outline.
        const QColor corner = image.pixelColor(1, 1);
        if (clip)
            QCOMPARE(corner, OrvyColors::appBg());
        else
            QCOMPARE(corner, QColor(Qt::red));
        // The middle is red in both rows, which shows that clipping takes away the corners and not
        // the content.
        QCOMPARE(image.pixelColor(60, 40), QColor(Qt::red));
    }

    // Default options mean 20 of padding inside a 1-wide border, so the content starts at 21 and
    // loses 42 in each direction: 300 by 200 leaves 258 by 158.
    void cardPaddingInsideBorder()
    {
        auto *content = new Block(Qt::green);
        OrvyCard card(content, OrvyCard::Options {});
        card.resize(300, 200);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(content->geometry(), QRect(21, 21, 300 - 42, 200 - 42));
        // With no border colour given the card uses the theme's line colour; the second card shows
        // that a given one takes its place.
        QCOMPARE(card.borderColour(), OrvyColors::line());
        OrvyCard bordered(new Block(Qt::green),
                          OrvyCard::Options { {}, OrvyColorRef(&OrvyColors::accent), false });
        QCOMPARE(bordered.borderColour(), OrvyColors::accent());
    }

    // The metric stacks 24, a gap of 4 and 17, which is 12 × 1.4 = 16.8 rounded up, to 45. The
    // default divider has 16 clear pixels on each side of a 1-wide rule, so it is 33 high and the
    // rule lies at y = 16.
    void metricAndDivider()
    {
        OrvyMetric metric(QStringLiteral("12"), QStringLiteral("Installed"));
        QCOMPARE(metric.sizeHint().height(), 24 + 4 + 17); // 20 × 1.2, 12 × 1.4
        OrvyDivider divider;
        divider.resize(200, divider.sizeHint().height());
        QCOMPARE(divider.height(), 33);
        const QImage image = divider.grab().toImage();
        QCOMPARE(image.pixelColor(100, 16), OrvyColors::line());
    }

    // A rule across or upright, with its space on both sides left clear.
    void dividerDrawsOneRule_data()
    {
        // The sample on the rule sits at the far end in the bare rows, (199, 0) and (0, 39), to
        // show that the rule runs the full length. A beside point of (-1, -1) means there is no
        // clear space to sample. Upright with a space of 4, the width is 4 + 1 + 4 = 9 and the
        // rule is at x = 4.
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("space");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("onRule");
        QTest::addColumn<QPoint>("beside");
        QTest::newRow("across, spaced")
            << Qt::Horizontal << 16 << QSize(200, 33) << QPoint(100, 16) << QPoint(100, 15);
        QTest::newRow("across, bare")
            << Qt::Horizontal << 0 << QSize(200, 1) << QPoint(199, 0) << QPoint(-1, -1);
        QTest::newRow("upright, spaced")
            << Qt::Vertical << 4 << QSize(9, 40) << QPoint(4, 20) << QPoint(5, 20);
        QTest::newRow("upright, bare")
            << Qt::Vertical << 0 << QSize(1, 40) << QPoint(0, 39) << QPoint(-1, -1);
    }
    void dividerDrawsOneRule()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, space);
        QFETCH(QSize, size);
        QFETCH(QPoint, onRule);
        QFETCH(QPoint, beside);
        QWidget holder;
        // The two layouts are different types, so each is cast to their shared base to let the
        // conditional expression have one type.
        auto *layout = orientation == Qt::Horizontal
            ? static_cast<QBoxLayout *>(new QVBoxLayout(&holder))
            : static_cast<QBoxLayout *>(new QHBoxLayout(&holder));
        layout->setContentsMargins(0, 0, 0, 0);
        auto *divider = new OrvyDivider(orientation, space);
        layout->addWidget(divider);
        // The rule stretches along its length and keeps its thickness.
        holder.resize(orientation == Qt::Horizontal ? QSize(200, 300) : QSize(300, 40));
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        // The holder is much larger than the divider across the rule, 300 against 33 at most, so a
        // divider that stretched in thickness would fail here.
        QCOMPARE(divider->size(), size);
        const QImage image = divider->grab().toImage();
        QCOMPARE(image.pixelColor(onRule), OrvyColors::line());
        // Full transparency beside the rule means the page behind shows through, whatever its
        // colour.
        if (beside.x() >= 0)
            QCOMPARE(image.pixelColor(beside).alpha(), 0);
    }

    // A button that shows only a symbol has no text for a screen reader, so the label goes into
    // both the accessible name and the tooltip.
    void iconButtonIsNamed()
    {
        QPushButton *button = orvyIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Refresh"));
        QCOMPARE(button->toolTip(), QStringLiteral("Refresh"));
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
        // No parent was given, so the test frees the button.
        delete button;
    }
};

QTEST_MAIN(TestComponents)
#include "test_components.moc"
