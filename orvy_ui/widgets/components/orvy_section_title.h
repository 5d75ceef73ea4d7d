#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace orvy {

class OrvyText;

// The heading of a card or section: the title (15, semibold) and, when a
// subtitle is given (even an empty one), 4 below it the subtitle; an optional
// text button at the right, centred vertically.
class OrvySectionTitle : public QWidget
{
    Q_OBJECT
public:
    OrvySectionTitle(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                     QAbstractButton *action = nullptr, QWidget *parent = nullptr);

    OrvyText *titleText() const { return m_title; }
    OrvyText *subtitleText() const { return m_subtitle; }

private:
    OrvyText *m_title = nullptr;
    OrvyText *m_subtitle = nullptr;
};

} // namespace orvy
