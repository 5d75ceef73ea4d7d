/*
 * Adds timing scripts to a copy of a model's page, then reads the moments they print back out of
 * captured console text. The two readers find those lines by pattern, so the wording in the
 * scripts and in the patterns must change together. Times are wall-clock milliseconds, which lets
 * moments from different processes be compared.
 */
#include "first_frame_probe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvy {

QByteArray firstFrameProbe()
{
    return "<script>console.warn('orvy-page-scripts-run ' + (performance.timeOrigin + "
           "performance.now()).toFixed(1));"
           "requestAnimationFrame(() => requestAnimationFrame(() => console.warn("
           "'orvy-first-frame ' + (performance.timeOrigin + performance.now()).toFixed(1))));"
           "</script>";
}

QByteArray parseProbe()
{
    return "<script>console.warn('orvy-page-parsing ' + (performance.timeOrigin + "
           "performance.now()).toFixed(1));</script>";
}

bool copyModelWithProbe(const QString &from, const QString &to, const QString &entry)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // With from "/a/m", the file "/a/m/js/x.js" leaves "/js/x.js" to append, so `from` must
        // not end in a slash. QFile::copy doesn't overwrite, so a file already at the target makes
        // the copy fail.
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    QFile page(to + u'/' + entry);
    if (!page.open(QIODevice::ReadOnly))
        return false;
    QByteArray html = page.readAll();
    page.close();
    // The last closing tag is used to land after the page's own content; without one the script
    // goes at the very end.
    const qsizetype end = html.lastIndexOf("</body>");
    html.insert(end < 0 ? html.size() : end, firstFrameProbe());
    const qsizetype head = html.indexOf("<head>");
    // 6 is the length of "<head>". A page without that exact tag simply gets no parsing moment.
    if (head >= 0)
        html.insert(head + 6, parseProbe());
    return page.open(QIODevice::WriteOnly | QIODevice::Truncate) && page.write(html) == html.size();
}

QMap<QByteArray, double> pageMoments(const QByteArray &output)
{
    static const QRegularExpression moment(QStringLiteral("orvy-page-([a-z-]+) ([0-9.]+)"));
    QMap<QByteArray, double> out;
    auto matches = moment.globalMatch(QString::fromUtf8(output));
    while (matches.hasNext()) {
        const auto match = matches.next();
        const QByteArray event = "page-" + match.captured(1).toUtf8();
        if (!out.contains(event))
            out.insert(event, match.captured(2).toDouble());
    }
    return out;
}

QList<double> firstFrameMoments(const QByteArray &output)
{
    static const QRegularExpression moment(QStringLiteral("orvy-first-frame ([0-9.]+)"));
    QList<double> out;
    auto matches = moment.globalMatch(QString::fromUtf8(output));
    while (matches.hasNext())
        out << matches.next().captured(1).toDouble();
    return out;
}

} // namespace orvy
