#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace orvy {

class OrvyText;

// The top of a page: the title (22, semibold), the subtitle 6 below it only
// when there is a non-empty one, and an optional element at the right, 16 from
// the text and 2 lower than the top of the title.
class OrvyPageHeader : public QWidget
{
    Q_OBJECT
public:
    OrvyPageHeader(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                   QWidget *trailing = nullptr, QWidget *parent = nullptr);

    OrvyText *titleText() const { return m_title; }
    OrvyText *subtitleText() const { return m_subtitle; }

private:
    OrvyText *m_title = nullptr;
    OrvyText *m_subtitle = nullptr;
};

} // namespace orvy
