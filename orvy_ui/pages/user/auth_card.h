#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

namespace orvy {

class LabelledField;
class OrvySpinner;
class OrvyText;

// The login / registration card shown while nobody is signed in: the title
// with the switch to the other mode, the name and password fields, in
// registration mode the captcha question with its refresh button and the
// answer field, the submit button (a spinner while it runs) and the note that
// points cannot be bought. Enter in the password or answer field submits.
class AuthCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSubmitHeight = 40;

    struct View
    {
        bool loginMode = true;
        QString captchaText;
        bool captchaLoading = false;
        bool submitting = false;
        QString username;
        QString password;
        QString captchaAnswer;
    };

    explicit AuthCard(QWidget *parent = nullptr);

    void setView(const View &view);

    OrvyText *titleText() const { return m_title; }
    QPushButton *switchButton() const { return m_switch; }
    LabelledField *usernameField() const { return m_username; }
    LabelledField *passwordField() const { return m_password; }
    QWidget *captchaRow() const { return m_captchaRow; }
    OrvyText *captchaText() const { return m_captchaText; }
    QPushButton *refreshButton() const { return m_refresh; }
    LabelledField *answerField() const { return m_answer; }
    QPushButton *submitButton() const { return m_submit; }
    OrvySpinner *submitSpinner() const { return m_spinner; }

Q_SIGNALS:
    void switchClicked();
    void refreshClicked();
    void submitRequested();
    void usernameEdited(const QString &text);
    void passwordEdited(const QString &text);
    void answerEdited(const QString &text);

private:
    OrvyText *m_title;
    QPushButton *m_switch;
    LabelledField *m_username;
    LabelledField *m_password;
    QWidget *m_captchaRow;
    OrvyText *m_captchaText;
    QPushButton *m_refresh;
    LabelledField *m_answer;
    QPushButton *m_submit;
    OrvySpinner *m_spinner;
};

} // namespace orvy
