#pragma once

#include <QWidget>

namespace orvy {

// The strip above the course: icon, fixed title, refresh and full screen.
// The texts are the course's own and stay Chinese in every interface language.
class CoursewareToolbar : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto kTitle = "等高线地形 · 五大典型地貌判读";
    static constexpr auto kRefreshTip = "刷新";
    static constexpr auto kFullScreenTip = "全屏";

    explicit CoursewareToolbar(QWidget *parent = nullptr);

Q_SIGNALS:
    void refreshClicked();
    void fullScreenClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvy
