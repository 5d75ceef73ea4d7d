#pragma once

#include <QString>

namespace orvy {

// The account routes, as both the service tests and the end-to-end tests call them.
const QString kCaptcha = QStringLiteral("/api/user/captcha");
const QString kRegister = QStringLiteral("/api/user/register");
const QString kLogin = QStringLiteral("/api/user/login");
const QString kMe = QStringLiteral("/api/user/me");
const QString kSignIn = QStringLiteral("/api/user/signin");
const QString kTheme = QStringLiteral("/api/user/theme");
const QString kLogout = QStringLiteral("/api/user/logout");

} // namespace orvy
