#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;

namespace orvy {

class InsetPanel;

class OrvyMetric;

// The library's introduction at the top of the home page: the caption, title
// and subtitle, the launch / download / settings buttons, a hint, and at the
// right the figures panel (installed models, enabled sources, memory budget).
class HeroCard : public QWidget
{
    Q_OBJECT
public:
    struct Figures
    {
        int models = 0;
        int sources = 0;
        int memoryMb = 0;
        bool operator==(const Figures &) const = default;
    };

    explicit HeroCard(QWidget *parent = nullptr);

    void setFigures(const Figures &figures);
    void setLaunchEnabled(bool enabled);

    QPushButton *launchButton() const { return m_launch; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *settingsButton() const { return m_settings; }
    QList<OrvyMetric *> metrics() const { return m_metrics; }

Q_SIGNALS:
    void launchClicked();
    void downloadClicked();
    void settingsClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFigures();
    int figuresWidth() const;

    QBoxLayout *m_content;
    QPushButton *m_launch;
    QPushButton *m_download;
    QPushButton *m_settings;
    InsetPanel *m_panel;
    QHBoxLayout *m_panelRow;
    QList<OrvyMetric *> m_metrics;
    std::optional<Figures> m_shown;
};

} // namespace orvy
