/*
 * Runs one Xvfb process for as long as its XvfbDisplay lives. start() launches the server, reads
 * the display number from its standard output and keeps it as the name clients connect to; the
 * destructor ends the process. A failed start leaves its reason in m_error.
 */
#include "support/xvfb_display.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace orvy {

// Asks the server to quit and kills it only after 5 seconds without an exit.
XvfbDisplay::~XvfbDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool XvfbDisplay::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool XvfbDisplay::start(const QSize &size)
{
    // -displayfd: the server picks a free number and writes it to its standard
    // output once it accepts clients, so there is no guessing and no polling.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(
        QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset") });
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start Xvfb (install the xvfb package): ")
            + m_server.errorString();
        return false;
    }
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    // The number can arrive in pieces, so bytes collect until the newline: "1" and then "2\n" must
    // give 12, not 1.
    while (!output.contains('\n') && !deadline.hasExpired()) {
        if (!m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        output += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int number = output.trimmed().toInt(&ok);
    // Empty output, after a timeout or an early exit, fails the conversion too.
    if (!ok) {
        m_error = QStringLiteral("Xvfb did not say which display it opened");
        return false;
    }
    m_name = QStringLiteral(":%1").arg(number);
    return true;
}

} // namespace orvy
