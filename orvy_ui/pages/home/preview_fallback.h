#pragma once

#include <QString>
#include <QWidget>

namespace orvy {

// The picture a model shows while it has no cover: a diagonal wash of the
// accent over `surfaceAlt` and the first character of its name, large, in
// the accent. Colours are worked out when it paints, so it follows the theme.
class PreviewFallback : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLetterSize = 46;

    explicit PreviewFallback(const QString &modelName, QWidget *parent = nullptr);

    QString letter() const { return m_letter; }
    // The two ends of the wash and the letter's colour, for the theme in force.
    static QColor washStart();
    static QColor letterColour();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_letter;
};

} // namespace orvy
