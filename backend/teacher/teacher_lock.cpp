/*
 * Guards set-up changes behind one PIN: a right PIN is exchanged for a token, and a request passes
 * while the digest of its token is in m_unlocks and has not expired. With no PIN set, everything
 * passes. unlock and setPin both test a PIN through checkPin, so guesses through either count on
 * the same throttle. Every change of PIN goes through storeHash, which updates the file, the hash
 * in memory, the generation counter and the unlock table together. Hashing is awaited and other
 * requests may run meanwhile, so the generation is compared again afterwards.
 */
#include "teacher/teacher_lock.h"

#include "base/environment_seconds.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <qcoro/qcorotimer.h>

namespace orvy::backend {

namespace {

// There is one PIN, so every wrong guess counts against the same name.
const QString kThrottleKey = QStringLiteral("teacher-pin");

// Chinese is the fallback: an empty or unknown language gets zh as well.
QString say(const QString &language, const QString &zh, const QString &en)
{
    return language == u"en" ? en : zh;
}

ApiReply failedToStore(const QString &language, const QString &why)
{
    return ApiReply::error(500,
                           say(language, QStringLiteral("无法保存老师 PIN：%1"),
                               QStringLiteral("Cannot save the teacher PIN: %1"))
                               .arg(why));
}

} // namespace

TeacherLock::Options TeacherLock::Options::fromEnvironment()
{
    Options options;
    options.unlockLifetime
        = secondsFromEnvironment("ORVY_BACKEND_TEACHER_UNLOCK_SECONDS", options.unlockLifetime);
    return options;
}

// The file is read once, here; from then on m_pinHash decides, so a file edited by hand counts
// only after a restart. Members are initialised in the order the class declares them, so m_pinFile
// has to stay declared before m_pinHash.
TeacherLock::TeacherLock(TeacherPinFile pinFile, const AccountClock &clock, Options options)
    : m_pinFile(std::move(pinFile))
    , m_clock(clock)
    , m_options(options)
    , m_throttle(clock, options.throttle)
    // PINs are checked rarely; one hash at a time keeps the memory of a burst
    // of guesses to one hash's worth.
    , m_hasher(1, options.hashCost)
    , m_pinHash(m_pinFile.read())
{
}

// The whole text must be digits: "0042" passes, "123" and "1234 " do not. Asked only for a new
// PIN; a guess of any form is simply checked against the hash.
bool TeacherLock::isWellFormedPin(const QString &pin)
{
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,12}")));
    return digits.match(pin).hasMatch();
}

// The table holds digests, never the tokens themselves, so a token has to be digested before it
// can be looked up. A missing header and an empty one are treated alike.
std::optional<QByteArray> TeacherLock::tokenDigestOf(const ApiRequest &request) const
{
    const QByteArray token = request.header(kTokenHeader);
    if (token.isEmpty())
        return std::nullopt;
    return AccountCrypto::tokenDigest(token);
}

bool TeacherLock::isUnlocked(const ApiRequest &request) const
{
    if (!pinSet())
        return true;
    const auto digest = tokenDigestOf(request);
    if (!digest)
        return false;
    // A token is already invalid at its exact expiry moment, which agrees with the <= in
    // forgetExpiredUnlocks. Looking a token up does not extend its life.
    const auto found = m_unlocks.constFind(*digest);
    return found != m_unlocks.cend() && m_clock.now() < found.value();
}

std::optional<ApiReply> TeacherLock::refusal(const ApiRequest &request) const
{
    if (isUnlocked(request))
        return std::nullopt;
    if (request.header(kTokenHeader).isEmpty())
        return ApiReply::error(
            423,
            request.tr(QStringLiteral("老师已锁定此操作，请输入老师 PIN"),
                       QStringLiteral("The teacher has locked this; enter the teacher PIN")));
    return ApiReply::error(
        423,
        request.tr(QStringLiteral("老师解锁已过期或无效，请重新输入老师 PIN"),
                   QStringLiteral("The teacher unlock has expired or is not valid; enter the "
                                  "teacher PIN again")));
}

ApiReply TeacherLock::status(const ApiRequest &request) const
{
    // Without a PIN the reply says pinSet false and unlocked true.
    return ApiReply::ok(QJsonObject { { QStringLiteral("pinSet"), pinSet() },
                                      { QStringLiteral("unlocked"), isUnlocked(request) } });
}

// The texts are taken by value because the coroutine is suspended while hashing and must not
// depend on the caller's strings.
QCoro::Task<std::optional<ApiReply>> TeacherLock::checkPin(QString pin, QString language)
{
    if (const qint64 seconds = m_throttle.lockedForSeconds(kThrottleKey); seconds > 0) {
        // Rounded up, so the message never says 0 minutes: 1 to 60 seconds give 1, 61 seconds give
        // (61 + 59) / 60 = 2.
        const qint64 minutes = (seconds + 59) / 60;
        co_return ApiReply::error(
            429,
            say(language, QStringLiteral("PIN 错误次数过多，请 %1 分钟后再试").arg(minutes),
                QStringLiteral("Too many wrong PINs; please try again in %1 min").arg(minutes)));
    }
    // Counted before the slow check, with no wait in between, so guesses sent
    // together meet the lock together.
    const std::chrono::milliseconds delay = m_throttle.recordAttempt(kThrottleKey);
    // Both are copied before the wait, because storeHash may replace the hash while the check is
    // running.
    const quint64 generation = m_pinGeneration;
    const QByteArray hash = m_pinHash.value_or(QByteArray());
    bool matches = false;
    // An empty hash means the PIN file could not be understood. No guess can match it, yet each
    // one is still counted and delayed.
    if (!hash.isEmpty())
        matches = co_await m_hasher.verify(hash, pin.toUtf8());
    if (!matches) {
        // Held back on a timer: the server keeps answering everybody else.
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        co_return ApiReply::error(403,
                                  say(language, QStringLiteral("老师 PIN 不正确"),
                                      QStringLiteral("The teacher PIN is wrong")));
    }
    // The guess matched a PIN that has since been replaced. Without this, unlock would add a token
    // after storeHash had emptied the table, and the old PIN would still open the lock.
    if (generation != m_pinGeneration)
        co_return ApiReply::error(
            409,
            say(language, QStringLiteral("老师 PIN 刚刚被更改，请重试"),
                QStringLiteral("The teacher PIN was just changed; try again")));
    m_throttle.recordSuccess(kThrottleKey);
    co_return std::nullopt;
}

// An empty optional removes the PIN. There is no wait in here, so other requests see either the
// old state or the new one, not a mixture.
bool TeacherLock::storeHash(const std::optional<QByteArray> &hash, QString *error)
{
    // The file goes first: if it cannot be changed, the PIN in memory, the generation and the
    // unlocks stay as they were.
    if (!(hash ? m_pinFile.write(*hash, error) : m_pinFile.remove(error)))
        return false;
    m_pinHash = hash;
    ++m_pinGeneration;
    // Whoever unlocked with the old PIN has to know the new one.
    m_unlocks.clear();
    return true;
}

QCoro::Task<ApiReply> TeacherLock::setPin(QString pin, std::optional<QString> currentPin,
                                          QString language)
{
    // Checked before the current PIN, so a badly formed new PIN does not use up an attempt.
    if (!isWellFormedPin(pin))
        co_return ApiReply::error(400,
                                  say(language, QStringLiteral("老师 PIN 必须是 4 到 12 位数字"),
                                      QStringLiteral("The teacher PIN must be 4 to 12 digits")));
    // checkPin watches the generation only during its own wait; this copy also covers the hashing
    // below. Two first PINs sent together both start with 0; the first one stored makes it 1, and
    // the other then gets the 409.
    const quint64 generation = m_pinGeneration;
    if (pinSet()) {
        if (!currentPin || currentPin->isEmpty())
            co_return ApiReply::error(
                403,
                say(language, QStringLiteral("更改老师 PIN 需要输入当前 PIN"),
                    QStringLiteral("The current teacher PIN is needed to change it")));
        if (auto refused = co_await checkPin(*currentPin, language))
            co_return *refused;
    }
    const QByteArray hash = co_await m_hasher.hash(pin.toUtf8());
    // An empty result means that hashing failed; nothing has been stored yet.
    if (hash.isEmpty())
        co_return failedToStore(language, QStringLiteral("argon2id"));
    // Two first PINs sent together: the one that came second must not
    // silently replace the one that was set meanwhile.
    if (generation != m_pinGeneration)
        co_return ApiReply::error(
            409,
            say(language, QStringLiteral("老师 PIN 刚刚被更改，请重试"),
                QStringLiteral("The teacher PIN was just changed; try again")));
    QString error;
    if (!storeHash(hash, &error))
        co_return failedToStore(language, error);
    co_return ApiReply::ok(QJsonObject { { QStringLiteral("pinSet"), true },
                                         { QStringLiteral("message"),
                                           say(language, QStringLiteral("老师 PIN 已保存"),
                                               QStringLiteral("Teacher PIN saved")) } });
}

// Removing a PIN that is not set succeeds without touching the file, so the call can be repeated.
ApiReply TeacherLock::removePin(const QString &language)
{
    QString error;
    if (pinSet() && !storeHash(std::nullopt, &error))
        return ApiReply::error(500,
                               say(language, QStringLiteral("无法删除老师 PIN：%1"),
                                   QStringLiteral("Cannot remove the teacher PIN: %1"))
                                   .arg(error));
    return ApiReply::ok(QJsonObject { { QStringLiteral("pinSet"), false },
                                      { QStringLiteral("message"),
                                        say(language, QStringLiteral("老师 PIN 已移除"),
                                            QStringLiteral("Teacher PIN removed")) } });
}

QCoro::Task<ApiReply> TeacherLock::unlock(QString pin, QString language)
{
    if (!pinSet())
        co_return ApiReply::error(409,
                                  say(language, QStringLiteral("尚未设置老师 PIN"),
                                      QStringLiteral("No teacher PIN is set")));
    if (auto refused = co_await checkPin(pin, language))
        co_return *refused;
    // Entries are added only here, so clearing the expired ones first keeps the table from growing
    // with every unlock.
    forgetExpiredUnlocks();
    // The token itself leaves in the reply and is not kept, so a lost one cannot be looked up
    // again. With the default lifetime of ten minutes, expiresInSeconds is 600.
    const QByteArray token = AccountCrypto::newSessionToken();
    const qint64 seconds = m_options.unlockLifetime.count();
    m_unlocks.insert(AccountCrypto::tokenDigest(token), m_clock.now().addSecs(seconds));
    co_return ApiReply::ok(QJsonObject { { QStringLiteral("token"), QString::fromLatin1(token) },
                                         { QStringLiteral("expiresInSeconds"), seconds } });
}

void TeacherLock::forgetExpiredUnlocks()
{
    const QDateTime now = m_clock.now();
    m_unlocks.removeIf(
        [&now](const QHash<QByteArray, QDateTime>::iterator &it) { return it.value() <= now; });
}

} // namespace orvy::backend
