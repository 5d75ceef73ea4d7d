#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace orvy {

// The script the benchmark adds to a model's page: after the page's own
// scripts have run, it waits for the first frame to be drawn (two animation
// frames) and writes the wall-clock moment, in ms since the epoch, to the
// console as "orvy-first-frame <ms>". Browsers and the model host alike print
// a console warning on standard error, so both are read the same way.
QByteArray firstFrameProbe();
// The script added at the top of the page's head: "orvy-page-parsing <ms>",
// the moment the engine began to read the page. The first probe also writes
// "orvy-page-scripts-run <ms>", once the page's own scripts have run.
QByteArray parseProbe();

// Copies the model folder `from` to `to` and adds the probe to its entry page.
bool copyModelWithProbe(const QString &from, const QString &to, const QString &entry);

// The first moment of each "orvy-page-<event>" in `output`, as "page-<event>".
QMap<QByteArray, double> pageMoments(const QByteArray &output);

// Every moment the probe wrote in `output`, in order.
QList<double> firstFrameMoments(const QByteArray &output);

} // namespace orvy
