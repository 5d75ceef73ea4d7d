/*
 * Builds a page that shows the shared components in their various states. The constructor writes a
 * sample picture, then has each build function return one widget and places these in a two-column
 * grid; the builders also fill m_pictures and m_pull on the way. Nothing loads during
 * construction: startDemos() starts the pictures, the pull to refresh and a toast, and
 * picturesSettled() tells when no picture is loading any more. Theme colours are mostly handed
 * over as pointers to OrvyColors functions, not as fixed values.
 */
#include "gallery_page.h"

#include "accessibility/combo_label.h"
#include "core/palette.h"
#include "widgets/components.h"
#include "widgets/controls.h"
#include "widgets/orvy_progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace orvy {

namespace {

// The layout comes without a parent; the caller must hand it to a widget, another layout or
// card(). Its margins are zero so that the only padding is that of the container around it.
QVBoxLayout *column(int spacing = 12)
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QHBoxLayout *row(int spacing = 12)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Gives the same padding on all four sides and leaves the card's colour unset and clipping off.
// Cards that need either, such as the cover in buildPicturesCard(), construct OrvyCard themselves.
OrvyCard *card(QLayout *content, int padding = 24)
{
    return new OrvyCard(
        content,
        OrvyCard::Options { QMargins(padding, padding, padding, padding), std::nullopt, false });
}

// The caption beside a control names it for screen readers, unless the
// control has a name of its own.
QWidget *labelled(const QString &caption, QWidget *control)
{
    // A control's own name must be set before this call to win over the caption. In
    // buildControlsCard() the "Off" switch keeps the name it was given, while the "Disabled" one,
    // with none, is named by its caption.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(caption);
    // Adding the control to this widget's layout reparents it, so the holder owns it from here on
    // and the caller places only the holder.
    auto *holder = new QWidget;
    auto *layout = row(12);
    holder->setLayout(layout);
    layout->addWidget(control);
    layout->addWidget(new OrvyText(caption, { 13, QFont::Normal, 0, 1.5, &OrvyColors::muted },
                                   OrvyText::Mode::SingleLine));
    // Takes up the spare width, which keeps the control and its caption together at the left.
    layout->addStretch(1);
    return holder;
}

// A picture made on the spot (a sky gradient with a few stars), written to a
// temporary file so the network image fetches something real. Each page has a
// file of its own: two galleries open at once must not rewrite the file the
// other one is reading.
void writeSamplePicture(QTemporaryFile *file)
{
    QImage image(1600, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    // The gradient runs down the full height of 900, so the stop at 0.6 lies at y = 540. The fill
    // covers the whole image, which matters because a new QImage starts with undefined pixels.
    QLinearGradient sky(0, 0, 0, 900);
    sky.setColorAt(0, QColor(0x0B1A3A));
    sky.setColorAt(0.6, QColor(0x2B4C8C));
    sky.setColorAt(1, QColor(0xF2A65A));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    // The remainders scatter the stars without a random source, so every run draws the same
    // picture. For i = 5 the centre is (1985 % 1600, 1055 % 480) = (385, 95) and the radius 3 + 2
    // = 5. Centres stay above y = 480, in the upper part of the sky.
    for (int i = 0; i < 60; ++i)
        painter.drawEllipse(QPointF((i * 397) % 1600, (i * 211) % 480), 3 + i % 3, 3 + i % 3);
    painter.setBrush(QColor(0xFFE7A3));
    painter.drawEllipse(QPointF(1200, 620), 120, 120);
    // Ends painting before the image is read for saving.
    painter.end();
    // Opening is what creates the file and replaces the XXXXXX of the template, so fileName()
    // gives the real path only after this. Closing does not remove the file; it lasts until the
    // QTemporaryFile is destroyed, here together with the page that holds it.
    if (file->open())
        image.save(file, "PNG");
    file->close();
}

} // namespace

GalleryPage::GalleryPage(QWidget *parent)
    : QWidget(parent)
    , m_samplePicture(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                          .filePath(QStringLiteral("orvy-gallery-sample-XXXXXX.png")))
{
    // Has to come before buildPicturesCard(), which takes the picture's path from fileName().
    writeSamplePicture(&m_samplePicture);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 28, 32, 32);
    outer->setSpacing(20);

    // The text is the accent as "#RRGGBB", read once at construction, while the colour is passed
    // as a function. The theme word and colour code in the header below are fixed at construction
    // in the same way.
    auto *accentPill = new OrvyPill(OrvyColors::accent().name().toUpper(), &OrvyColors::accent,
                                    false, QStringLiteral("palette"));
    outer->addWidget(new OrvyPageHeader(
        QStringLiteral("组件库 · Component gallery"),
        QStringLiteral("%1主题，强调色 %2。Every shared component and control, drawn from the "
                       "tokens at paint time.")
            .arg(OrvyColors::isDark() ? QStringLiteral("深色") : QStringLiteral("浅色"),
                 OrvyColors::accent().name().toUpper()),
        accentPill));

    auto *grid = new QGridLayout;
    grid->setSpacing(20);
    grid->addWidget(buildIntroCard(), 0, 0);
    grid->addWidget(buildPillsAndMetricsCard(), 0, 1);
    grid->addWidget(buildButtonsCard(), 1, 0);
    grid->addWidget(buildControlsCard(), 1, 1);
    grid->addWidget(buildMessages(), 2, 0);
    grid->addWidget(buildPicturesCard(), 2, 1);
    grid->addWidget(buildSwatchesCard(), 3, 0);
    grid->addWidget(buildRefreshCard(), 3, 1);
    // One row high and two columns wide, so the symbol tiles get the full width of the page.
    grid->addWidget(buildIconsCard(), 4, 0, 1, 2);
    // Equal stretch factors share spare width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
}

// Looks the background up at each paint, so a repaint is enough to pick up another theme. The
// painter is a temporary and ends with the statement.
void GalleryPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
}

QWidget *GalleryPage::buildIntroCard()
{
    auto *layout = column(0);
    layout->addWidget(new OrvySectionTitle(
        QStringLiteral("存储 Storage"), QStringLiteral("Where models and data live"),
        orvyButton(OrvyButtonRole::Text, QStringLiteral("打开 Open"))));
    layout->addSpacing(8);
    layout->addWidget(
        new OrvyHint(QStringLiteral("模型保存在程序旁边的 .ORVY 文件夹中，可随 U 盘携带。Models "
                                    "are kept beside the program, so a USB stick "
                                    "carries the whole library.")));
    layout->addSpacing(8);
    layout->addWidget(new OrvyFieldRow(QStringLiteral("模型目录"),
                                       QStringLiteral("/home/teacher/ORVY/.ORVY/model"), true));
    layout->addWidget(new OrvyFieldRow(
        QStringLiteral("Folder where downloaded teaching models are kept"),
        QStringLiteral("/media/usb/ORVY/.ORVY/model/earth-rotation-and-revolution"), true));
    // The last argument colours the value, and the two rows above leave it out. It is the function
    // and not its result, so the row does not carry a colour fixed at construction.
    layout->addWidget(new OrvyFieldRow(QStringLiteral("后端状态"),
                                       QStringLiteral("运行中 · running"), false, &OrvyColors::ok));
    layout->addWidget(new OrvyDivider);
    // These two titles are a pair: the first passes an empty subtitle, the second passes none at
    // all. OrvySectionTitle treats the cases differently, as their texts say, so keep both forms.
    layout->addWidget(
        new OrvySectionTitle(QStringLiteral("Empty subtitle keeps its line"), QString()));
    layout->addSpacing(4);
    layout->addWidget(new OrvySectionTitle(QStringLiteral("Absent subtitle leaves none")));
    return card(layout);
}

QWidget *GalleryPage::buildPillsAndMetricsCard()
{
    auto *layout = column(14);
    layout->addWidget(new OrvySectionTitle(QStringLiteral("状态 Pills and metrics")));

    // Made without a parent; pillBox takes it over through setLayout() further down, and the pills
    // become children of that box.
    auto *pills = new OrvyWrapLayout(nullptr, 8, 8);
    // Pills come in two forms here: text, flag and optional symbol, or the same with a colour
    // function before the flag. The ones without a colour use the component's default.
    pills->addWidget(new OrvyPill(QStringLiteral("off"), true));
    pills->addWidget(new OrvyPill(QStringLiteral("—"), true));
    pills->addWidget(new OrvyPill(QStringLiteral("标签 tag"), true, QStringLiteral("star")));
    pills->addWidget(new OrvyPill(QStringLiteral("v1.4.2"), &OrvyColors::accent, false));
    pills->addWidget(new OrvyPill(QStringLiteral("已安装"), &OrvyColors::ok, false,
                                  QStringLiteral("check_circle")));
    pills->addWidget(new OrvyPill(QStringLiteral("更新可用"), &OrvyColors::warn, false,
                                  QStringLiteral("update")));
    pills->addWidget(new OrvyPill(QStringLiteral("Failed"), &OrvyColors::danger, false,
                                  QStringLiteral("error_outline")));
    pills->addWidget(new OrvyPill(QStringLiteral("default colour"), false));
    auto *pillBox = new QWidget;
    pillBox->setLayout(pills);
    layout->addWidget(pillBox);

    auto *metrics = row(32);
    metrics->addWidget(new OrvyMetric(QStringLiteral("12"), QStringLiteral("已安装模型")));
    metrics->addWidget(new OrvyMetric(QStringLiteral("3"), QStringLiteral("Downloads")));
    metrics->addWidget(
        new OrvyMetric(QStringLiteral("2048 MB"), QStringLiteral("内存预算 Memory")));
    metrics->addWidget(new OrvyMetric(QStringLiteral("60"), QStringLiteral("FPS")));
    metrics->addStretch(1);
    layout->addLayout(metrics);
    layout->addWidget(new OrvyDivider);
    layout->addWidget(new OrvyPageHeader(QStringLiteral("页面标题 Page header"), QString()));
    // Cards in one grid row share the height of the taller one. This stretch takes the surplus, so
    // the contents stay at the top and are not spread out.
    layout->addStretch(1);
    return card(layout);
}

QWidget *GalleryPage::buildButtonsCard()
{
    auto *layout = column(14);
    layout->addWidget(new OrvySectionTitle(
        QStringLiteral("按钮 Buttons"),
        QStringLiteral("Filled, outlined, danger, text and icon; the second of each is disabled")));

    // Despite its name this layout holds the filled, outlined and danger buttons, each as an
    // enabled one followed by a disabled one.
    auto *filled = new OrvyWrapLayout(nullptr, 10, 10);
    filled->addWidget(orvyButton(OrvyButtonRole::Filled, QStringLiteral("启动模型"),
                                 QStringLiteral("play_arrow")));
    auto *filledOff = orvyButton(OrvyButtonRole::Filled, QStringLiteral("Launch"),
                                 QStringLiteral("rocket_launch"));
    filledOff->setEnabled(false);
    filled->addWidget(filledOff);
    filled->addWidget(orvyButton(OrvyButtonRole::Outlined, QStringLiteral("下载模型"),
                                 QStringLiteral("download")));
    auto *outlinedOff
        = orvyButton(OrvyButtonRole::Outlined, QStringLiteral("Retry"), QStringLiteral("replay"));
    outlinedOff->setEnabled(false);
    filled->addWidget(outlinedOff);
    // The confirming answer of a destructive question.
    filled->addWidget(orvyButton(OrvyButtonRole::Danger, QStringLiteral("删除 Delete"),
                                 QStringLiteral("delete")));
    auto *dangerOff = orvyButton(OrvyButtonRole::Danger, QStringLiteral("Remove"),
                                 QStringLiteral("delete_forever"));
    dangerOff->setEnabled(false);
    filled->addWidget(dangerOff);
    auto *box = new QWidget;
    box->setLayout(filled);
    layout->addWidget(box);

    auto *quiet = row(8);
    quiet->addWidget(orvyButton(OrvyButtonRole::Text, QStringLiteral("检查更新")));
    auto *textOff = orvyButton(OrvyButtonRole::Text, QStringLiteral("Clear all"),
                               QStringLiteral("clear_all"));
    textOff->setEnabled(false);
    quiet->addWidget(textOff);
    quiet->addSpacing(12);
    quiet->addWidget(orvyIconButton(QStringLiteral("refresh"), QStringLiteral("刷新")));
    quiet->addWidget(orvyIconButton(QStringLiteral("folder_open"), QStringLiteral("打开文件夹")));
    auto *remove = orvyIconButton(QStringLiteral("delete"), QStringLiteral("删除"));
    // The only button on this card that is connected to anything; it opens the confirmation
    // dialog.
    connect(remove, &QPushButton::clicked, this, &GalleryPage::askToDelete);
    quiet->addWidget(remove);
    auto *iconOff = orvyIconButton(QStringLiteral("cancel"), QStringLiteral("取消"));
    iconOff->setEnabled(false);
    quiet->addWidget(iconOff);
    quiet->addStretch(1);
    layout->addLayout(quiet);
    layout->addStretch(1);
    return card(layout);
}

QWidget *GalleryPage::buildControlsCard()
{
    auto *layout = column(14);
    layout->addWidget(new OrvySectionTitle(QStringLiteral("控件 Controls")));

    // The index passed last follows the order of the list: 0 for dark, 1 for light. It reflects
    // the theme at construction, so the third choice, following the system, is not selected at the
    // start. Nothing is connected to the control, so picking another segment leaves the theme as
    // it is.
    auto *mode = new OrvySegmentedButtons(
        { { QStringLiteral("深色"), QStringLiteral("dark_mode") },
          { QStringLiteral("浅色"), QStringLiteral("light_mode") },
          { QStringLiteral("跟随系统"), QStringLiteral("brightness_auto") } },
        OrvyColors::isDark() ? 0 : 1);
    mode->setAccessibleName(QStringLiteral("主题 Theme"));
    layout->addWidget(mode, 0, Qt::AlignLeft);

    auto *switches = row(28);
    auto *on = new OrvySwitch;
    on->setChecked(true);
    on->setAccessibleName(QStringLiteral("自动内存"));
    switches->addWidget(labelled(QStringLiteral("自动 Auto"), on));
    auto *off = new OrvySwitch;
    off->setAccessibleName(QStringLiteral("启动时检查更新"));
    switches->addWidget(labelled(QStringLiteral("Off"), off));
    // Both checked and disabled, to show that combination. It has no name of its own, so
    // labelled() gives it the caption.
    auto *disabled = new OrvySwitch;
    disabled->setChecked(true);
    disabled->setEnabled(false);
    switches->addWidget(labelled(QStringLiteral("Disabled"), disabled));
    switches->addStretch(1);
    layout->addLayout(switches);

    auto *slider = new QSlider(Qt::Horizontal);
    // The range is a whole number of steps: (16384 - 512) / 256 = 62. The starting value of 4096
    // lies on a step too, 14 above the minimum.
    slider->setRange(512, 16384);
    slider->setSingleStep(256);
    slider->setValue(4096);
    slider->setAccessibleName(QStringLiteral("Memory"));
    layout->addWidget(slider);

    auto *fields = row(12);
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("用户名 Username"));
    edit->setAccessibleName(QStringLiteral("用户名 Username"));
    fields->addWidget(edit, 1);
    auto *combo = new QComboBox;
    combo->addItems({ QStringLiteral("简体中文"), QStringLiteral("English") });
    labelComboBox(combo, QStringLiteral("语言 Language"));
    fields->addWidget(combo);
    auto *check = new QCheckBox(QStringLiteral("记住我"));
    check->setChecked(true);
    fields->addWidget(check);
    layout->addLayout(fields);

    auto *progress = row(16);
    auto *determinate = new QProgressBar;
    determinate->setRange(0, 100);
    determinate->setValue(46);
    determinate->setAccessibleName(QStringLiteral("Download"));
    progress->addWidget(determinate, 1);
    auto *running = new QProgressBar;
    // A minimum and maximum of 0 put QProgressBar in its busy state, which shows activity without
    // a value.
    running->setRange(0, 0);
    progress->addWidget(running, 1);
    auto *thick = new QProgressBar;
    orvySetProgressHeight(thick, 6);
    // The bar fills by its place in the range and not by a percentage: 5 of 7 is about 71 percent.
    thick->setRange(0, 7);
    thick->setValue(5);
    progress->addWidget(thick, 1);
    progress->addWidget(new OrvySpinner);
    layout->addLayout(progress);
    layout->addStretch(1);
    return card(layout);
}

// Returns a plain holder and not a card, so the messages stand directly on the page background.
QWidget *GalleryPage::buildMessages()
{
    auto *holder = new QWidget;
    auto *layout = column(12);
    holder->setLayout(layout);
    // The braces give, in order, the title, an optional detail text, the symbol name, the colour
    // and the action button. Messages without a detail pass std::nullopt, and those without a
    // button pass nullptr.
    layout->addWidget(new OrvyMessage(
        { QStringLiteral("出错了"),
          QStringLiteral("无法连接到后端服务 (127.0.0.1:17890)。Cannot reach the backend."),
          QStringLiteral("cloud_off"), &OrvyColors::danger,
          orvyButton(OrvyButtonRole::Outlined, QStringLiteral("重试 Retry")) }));
    layout->addWidget(
        new OrvyMessage({ QStringLiteral("模型源暂时不可用，显示的是缓存的列表。"), std::nullopt,
                          QStringLiteral("info_outline"), &OrvyColors::warn, nullptr }));
    // The two outcomes, as the pages report them: a success is a status, a
    // failure an alert with the next step as its button.
    OrvyMessage::Content started { QStringLiteral("模型已启动 Model started"), std::nullopt,
                                   QString(), &OrvyColors::faint, nullptr };
    // The outcome is not among the values in the braces, so it is assigned to a named Content
    // before the message is built from it. The failure message below does the same.
    started.outcome = OrvyOutcome::Success;
    layout->addWidget(new OrvyMessage(started));
    OrvyMessage::Content missing {
        QStringLiteral("模型的入口页缺失 The model's entry page is missing"),
        QStringLiteral("重新安装可以修复。Reinstalling it repairs this."), QString(),
        &OrvyColors::faint,
        orvyButton(OrvyButtonRole::Outlined, QStringLiteral("重新安装 Reinstall"))
    };
    missing.outcome = OrvyOutcome::Failure;
    layout->addWidget(new OrvyMessage(missing));
    layout->addWidget(new OrvyMessage({ QStringLiteral("没有可下载的模型"),
                                        QStringLiteral("No models offered by this source yet."),
                                        QStringLiteral("inbox"), &OrvyColors::faint, nullptr }));
    layout->addStretch(1);
    return holder;
}

QWidget *GalleryPage::buildPicturesCard()
{
    auto *layout = column(12);
    layout->addWidget(new OrvySectionTitle(
        QStringLiteral("图片 Network images"),
        QStringLiteral("Decoded at the shown width; failures keep the fallback")));

    auto *pictures = row(16);
    // A clipped card with a cover picture, as the model cards use.
    auto *coverContent = column(0);
    auto *cover = new OrvyNetworkImage;
    // Only the height is fixed. The width comes from the layout, so it is not settled until the
    // page has been laid out.
    cover->setFixedHeight(120);
    coverContent->addWidget(cover);
    auto *caption = new QVBoxLayout;
    caption->setContentsMargins(12, 10, 12, 12);
    caption->setSpacing(6);
    caption->addWidget(new OrvyText(QStringLiteral("地球自转与公转"),
                                    { 14, QFont::DemiBold, 0, 1.45, &OrvyColors::ink },
                                    OrvyText::Mode::Elide));
    // Without the alignment the layout would stretch the pill across the whole width of the card.
    caption->addWidget(new OrvyPill(QStringLiteral("v2.0.1"), &OrvyColors::accent, false), 0,
                       Qt::AlignLeft);
    coverContent->addLayout(caption);
    // No padding, so the cover reaches the card's edges, and clipping on, so that it follows the
    // card's shape. The caption layout brings its own margins to make up for the missing padding.
    auto *coverCard = new OrvyCard(
        coverContent,
        OrvyCard::Options { QMargins(), OrvyColorRef(&OrvyColors::lineStrong), true });
    // This card sits inside another card and not directly on the page, so the colour outside its
    // shape is set to the surface colour.
    coverCard->setOutsideColour(&OrvyColors::surface);
    pictures->addWidget(coverCard, 1);

    auto *avatars = column(10);
    auto *avatar = new OrvyNetworkImage;
    avatar->setShape(OrvyNetworkImage::Shape::Circle);
    avatar->setFixedSize(36, 36);
    avatars->addWidget(labelled(QStringLiteral("avatar"), avatar));
    auto *broken = new OrvyNetworkImage;
    broken->setShape(OrvyNetworkImage::Shape::Circle);
    broken->setFixedSize(36, 36);
    avatars->addWidget(labelled(QStringLiteral("failed → fallback"), broken));
    auto *brokenCover = new OrvyNetworkImage;
    brokenCover->setCornerRadius(8);
    brokenCover->setFixedSize(140, 72);
    avatars->addWidget(brokenCover);
    avatars->addStretch(1);
    pictures->addLayout(avatars);
    layout->addLayout(pictures);

    // The address is only stored as a dynamic property here; startDemos() reads it back under the
    // same name and loads it. Waiting until then allows the picture's laid-out width to be passed
    // along.
    cover->setProperty("galleryUrl", QUrl::fromLocalFile(m_samplePicture.fileName()));
    avatar->setProperty("galleryUrl", QUrl::fromLocalFile(m_samplePicture.fileName()));
    // The last two are meant to fail, each by its own route: a local file that does not exist, and
    // an HTTP request to this same machine. Both show the fallback without needing a network.
    broken->setProperty("galleryUrl",
                        QUrl::fromLocalFile(QStringLiteral("/nonexistent/avatar.png")));
    brokenCover->setProperty("galleryUrl", QUrl(QStringLiteral("http://127.0.0.1:9/preview.png")));
    // Plain pointers to widgets that belong to the widget tree. startDemos() and picturesSettled()
    // walk this list, so a picture left out of it would be neither loaded nor waited for.
    m_pictures = { cover, avatar, broken, brokenCover };
    return card(layout);
}

QWidget *GalleryPage::buildSwatchesCard()
{
    auto *layout = column(12);
    layout->addWidget(
        new OrvySectionTitle(QStringLiteral("换行布局 Wrap layout"),
                             QStringLiteral("Swatches 12 apart; the row wraps when narrow")));
    auto *wrap = new OrvyWrapLayout(nullptr, 12, 12);
    const QList<QRgb> colours { 0x8FB6FF, 0x7C6CFF, 0x4FD1C5, 0x74DFA8,
                                0xF2C57C, 0xF08A8A, 0xFF8FD8, 0xB4C6E0 };
    for (const QRgb rgb : colours) {
        // QColor::fromRgb() ignores the alpha bits and makes the colour opaque, which lets the
        // list use plain six-digit values. These are fixed colours, so the swatches do not change
        // with the theme.
        auto *fill = new OrvyIconLabel(QStringLiteral("palette"), 20, QColor::fromRgb(rgb));
        auto *swatch
            = new OrvyCard(fill,
                           OrvyCard::Options { QMargins(11, 11, 11, 11),
                                               OrvyColorRef(QColor::fromRgb(rgb)), false });
        // Symbol and padding take 11 + 20 + 11 = 42, which leaves one pixel on each side within
        // the 44.
        swatch->setFixedSize(44, 44);
        wrap->addWidget(swatch);
    }
    auto *box = new QWidget;
    box->setLayout(wrap);
    layout->addWidget(box);
    layout->addStretch(1);
    return card(layout);
}

QWidget *GalleryPage::buildRefreshCard()
{
    auto *layout = column(12);
    layout->addWidget(new OrvySectionTitle(QStringLiteral("下拉刷新 Pull to refresh"),
                                           QStringLiteral("Pull or wheel past the top")));
    auto *list = new QListWidget;
    for (const QString &name :
         { QStringLiteral("地球自转 Earth rotation"), QStringLiteral("地球公转 Revolution"),
           QStringLiteral("四季成因 Seasons"), QStringLiteral("月相 Moon phases") })
        list->addItem(name);
    list->setFixedHeight(150);
    list->setAccessibleName(QStringLiteral("Models"));
    // The transparent background lets the card show through behind the rows.
    list->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; font-size: 13px; }"));
    // Kept as a member because startDemos() triggers it; buildRefreshCard() must therefore have
    // run before that.
    m_pull = new OrvyPullToRefresh(list);
    layout->addWidget(list);
    return card(layout);
}

QWidget *GalleryPage::buildIconsCard()
{
    auto *layout = column(12);
    layout->addWidget(new OrvySectionTitle(QStringLiteral("图标 Symbols"),
                                           QStringLiteral("From the bundled icon font")));
    auto *wrap = new OrvyWrapLayout(nullptr, 8, 10);
    // The tiles come straight from the list in OrvyIcon, so a symbol added there appears here
    // without a change to this page.
    for (const QString &name : OrvyIcon::pageSymbols()) {
        auto *tile = new QWidget;
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        tileLayout->setSpacing(4);
        tileLayout->addWidget(new OrvyIconLabel(name, 22, &OrvyColors::muted), 0, Qt::AlignHCenter);
        auto *caption = new OrvyText(name, { 10, QFont::Normal, 0, 1.3, &OrvyColors::ghost },
                                     OrvyText::Mode::Elide);
        caption->setAlignment(Qt::AlignHCenter);
        tileLayout->addWidget(caption);
        // One width for all tiles keeps them in even columns when they wrap, and it is the limit
        // that makes the caption elide a long symbol name.
        tile->setFixedWidth(92);
        wrap->addWidget(tile);
    }
    auto *box = new QWidget;
    box->setLayout(wrap);
    layout->addWidget(box);
    return card(layout);
}

// Call this once the page has been shown and laid out, since it uses the pictures' current widths.
// It is meant for a single call: a second would connect the signals again, and pictureSettled
// would then run twice for each result.
void GalleryPage::startDemos()
{
    for (OrvyNetworkImage *picture : m_pictures) {
        // Connected before load(), so that a result which comes at once is not missed. Success and
        // failure lead to the same pictureSettled, because either one ends the wait.
        connect(picture, &OrvyNetworkImage::loaded, this, &GalleryPage::pictureSettled);
        connect(picture, &OrvyNetworkImage::failed, this, &GalleryPage::pictureSettled);
        picture->load(picture->property("galleryUrl").toUrl(), picture->width());
    }
    m_pull->trigger();
    OrvyToast::showText(this, QStringLiteral("已保存 · Settings saved"), 600000,
                        OrvyOutcome::Success);
}

// A failed picture counts as settled; only one still loading gives false. The answer says
// something useful only after startDemos() has begun the loads, and an empty list gives true.
bool GalleryPage::picturesSettled() const
{
    for (const OrvyNetworkImage *picture : m_pictures)
        if (picture->state() == OrvyNetworkImage::State::Loading)
            return false;
    return true;
}

// Reached from the delete icon button in buildButtonsCard(). The last two strings are the answers
// offered, cancel first and delete second.
void GalleryPage::askToDelete()
{
    // The result is not used here; the gallery only shows the dialog.
    OrvyDialog::confirm(this, QStringLiteral("确认删除"),
                        QStringLiteral("确定要删除「地球自转与公转」吗？此操作无法撤销。Delete "
                                       "this model? This cannot be undone."),
                        QStringLiteral("取消"), QStringLiteral("删除"));
}

} // namespace orvy
