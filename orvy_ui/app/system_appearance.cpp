/*
 * Keeps one dark-or-light verdict, which starts as the palette's and then follows the desktop's
 * settings portal. The constructor subscribes to the portal's change signal and then starts a
 * single read. Both routes end in setColorScheme, which unwraps the value, falls back to the
 * palette's verdict when it states no preference, and emits changed only when the verdict differs.
 */
#include "app/system_appearance.h"

#include "core/while_alive.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

#include <qcoro/qcorodbuspendingcall.h>

namespace orvy {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// A portal that has not answered by then is taken to have no preference.
constexpr int kReadTimeoutMs = 500;

// The portal wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    // Peels one layer per pass; a value that is not wrapped comes back unchanged.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QCoro::Task<QDBusMessage> replyTo(QDBusPendingCall call)
{
    const QDBusMessage reply = co_await call;
    co_return reply;
}

} // namespace

OrvySystemAppearance::OrvySystemAppearance(bool paletteSaysDark, bool usePortal, QObject *parent)
    : QObject(parent)
    , m_paletteDark(paletteSaysDark)
    , m_dark(paletteSaysDark)
{
    // The bus is looked for before sessionBus() is called, because that call already tries to
    // connect.
    if (!usePortal || !sessionBusExists())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made in between is still heard.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Not awaited: a missing or slow portal must not hold the window up.
    readColorScheme(bus);
}

QCoro::Task<> OrvySystemAppearance::readColorScheme(QDBusConnection bus)
{
    QDBusMessage read
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    auto reading = whileAlive(this, replyTo(bus.asyncCall(read, kReadTimeoutMs)));
    const std::optional<QDBusMessage> reply = co_await reading;
    // The reply is tested first, so no member is touched when whileAlive yields nothing.
    if (!reply || m_heardChange)
        co_return;
    // An error reply, a time-out included, leaves the verdict as it is.
    if (reply->type() == QDBusMessage::ReplyMessage && !reply->arguments().isEmpty())
        setColorScheme(reply->arguments().constFirst());
}

std::optional<bool> OrvySystemAppearance::darkFromColorScheme(uint value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

bool OrvySystemAppearance::darkFromPalette()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool OrvySystemAppearance::sessionBusExists()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // With an empty runtime directory the path would become "/bus" at the file system's root.
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void OrvySystemAppearance::onSettingChanged(const QString &group, const QString &key,
                                            const QDBusVariant &value)
{
    // Changes to other settings must not set m_heardChange, or the pending read's answer would be
    // dropped for nothing.
    if (group != kGroup || key != kKey)
        return;
    m_heardChange = true;
    setColorScheme(value.variant());
}

void OrvySystemAppearance::setColorScheme(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    bool ok = false;
    const uint scheme = plain.toUInt(&ok);
    // With a light palette, going from 1 to 0 turns dark from true to false.
    const bool dark = (ok ? darkFromColorScheme(scheme) : std::nullopt).value_or(m_paletteDark);
    if (dark == m_dark)
        return;
    // Stored before the signal, so a slot that calls isDark() sees the new verdict.
    m_dark = dark;
    Q_EMIT changed(dark);
}

} // namespace orvy
