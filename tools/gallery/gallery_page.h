#pragma once

#include <QList>
#include <QTemporaryFile>
#include <QWidget>

namespace orvy {

class OrvyNetworkImage;
class OrvyPullToRefresh;

// The gallery's one page: every component and control in a few cards.
class GalleryPage : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryPage(QWidget *parent = nullptr);

    // Starts what moves: the pictures' fetches, a refresh, a notice.
    void startDemos();
    // True once every picture has loaded or failed.
    bool picturesSettled() const;
    // Opens the delete confirmation the model cards use.
    void askToDelete();

Q_SIGNALS:
    void pictureSettled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildIntroCard();
    QWidget *buildPillsAndMetricsCard();
    QWidget *buildButtonsCard();
    QWidget *buildControlsCard();
    QWidget *buildMessages();
    QWidget *buildPicturesCard();
    QWidget *buildSwatchesCard();
    QWidget *buildRefreshCard();
    QWidget *buildIconsCard();

    QList<OrvyNetworkImage *> m_pictures;
    OrvyPullToRefresh *m_pull = nullptr;
    QTemporaryFile m_samplePicture;
};

} // namespace orvy
