#pragma once

#include <QObject>

namespace orvy {

struct OrvyHostContext;
class OrvyAppRoot;
class ShellController;

// The root of the interface: owns the one ShellController for the life of the
// process and hands the host's window to the rebuild cascade, whose only
// screen is the shell page.
class OrvyUiApp : public QObject
{
    Q_OBJECT
public:
    explicit OrvyUiApp(const OrvyHostContext &context, QObject *parent = nullptr);

    ShellController *controller() const { return m_controller; }
    OrvyAppRoot *root() const { return m_root; }

private:
    ShellController *m_controller;
    OrvyAppRoot *m_root;
};

} // namespace orvy
