/*
 * Works out the arithmetic question of a captcha, so that tests can answer what the service asks.
 */
#pragma once

#include <QRegularExpression>
#include <QString>

namespace orvy {

// The answer to a captcha question such as "7 + 5 = ?".
inline int solveCaptcha(const QString &question)
{
    static const QRegularExpression sum(QStringLiteral("^(\\d+) ([-+×]) (\\d+) = \\?$"));
    const QRegularExpressionMatch match = sum.match(question);
    // Text of another form gives -1, which callers rule out by checking for >= 0.
    if (!match.hasMatch())
        return -1;
    const int a = match.captured(1).toInt();
    const int b = match.captured(3).toInt();
    const QString op = match.captured(2);
    return op == u"+" ? a + b : op == u"-" ? a - b : a * b;
}

} // namespace orvy
