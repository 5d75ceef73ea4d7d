#pragma once

#include <QWidget>

namespace orvy {

// The strip above the course: icon, fixed title, refresh, full screen and
// present. The title is the course's own and stays Chinese in every interface
// language; the two full-screen controls say what they do in words.
class CoursewareToolbar : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto kTitle = "等高线地形 · 五大典型地貌判读";
    static constexpr auto kRefreshTip = "刷新";

    explicit CoursewareToolbar(QWidget *parent = nullptr);

Q_SIGNALS:
    void refreshClicked();
    void fullScreenClicked();
    // Full screen on the screen a presentation goes to.
    void presentClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvy
