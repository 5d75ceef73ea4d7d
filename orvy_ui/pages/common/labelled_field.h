#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace orvy {

class OrvyText;

// An outlined text field with its label above it and, when given, a help
// line or an error line under it. The label is also the field's accessible
// name, so a reader announces it when the field takes the focus.
class LabelledField : public QWidget
{
    Q_OBJECT
public:
    explicit LabelledField(const QString &label, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    OrvyText *labelText() const { return m_label; }
    OrvyText *helpText() const { return m_help; }
    OrvyText *errorText() const { return m_error; }

    // Sets the text unless it already reads so, keeping the cursor where the
    // user left it while they type.
    void setText(const QString &text);
    // A muted line under the field; none hides it.
    void setHelp(const QString &help);
    // A danger line under the field (it takes the help line's place); an
    // empty text hides it. A reader hears it as the field's description.
    void setError(const QString &error);

private:
    void updateDescription();

    OrvyText *m_label;
    QLineEdit *m_edit;
    OrvyText *m_help;
    OrvyText *m_error;
};

} // namespace orvy
