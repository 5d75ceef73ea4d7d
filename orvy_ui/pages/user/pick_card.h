#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace orvy {

class LabelledField;
class OrvyText;

// The random pick card: two option fields side by side, the pick button and,
// once something was picked, the result in a soft accent box.
class PickCard : public QWidget
{
    Q_OBJECT
public:
    explicit PickCard(QWidget *parent = nullptr);

    void setView(const QString &optionA, const QString &optionB,
                 const std::optional<QString> &result);

    LabelledField *optionAField() const { return m_optionA; }
    LabelledField *optionBField() const { return m_optionB; }
    QPushButton *pickButton() const { return m_pick; }
    QWidget *resultBox() const { return m_resultBox; }
    OrvyText *resultText() const { return m_result; }

Q_SIGNALS:
    void pickClicked();
    void optionAEdited(const QString &text);
    void optionBEdited(const QString &text);

private:
    LabelledField *m_optionA;
    LabelledField *m_optionB;
    QPushButton *m_pick;
    QWidget *m_resultBox;
    OrvyText *m_result;
};

} // namespace orvy
