#pragma once

#include "host_api/web_view.h"

#include <QPointer>
#include <QWidget>

namespace orvy {

// Stands in for the browser engine: remembers what the page asked of it and
// lets a test report progress, completion and failures.
class FakeWebView : public OrvyWebView
{
    Q_OBJECT
public:
    explicit FakeWebView(QWidget *parent)
        : m_widget(new QWidget(parent))
    {
        m_widget->setObjectName(QStringLiteral("fakeWebView"));
    }
    ~FakeWebView() override { delete m_widget.data(); }

    QWidget *widget() override { return m_widget; }
    void applySettings(const OrvyWebViewSettings &s) override { settings = s; }
    void load(const QUrl &url) override { loads.append(url); }
    QUrl url() const override { return loads.isEmpty() ? QUrl() : loads.last(); }
    void runJavaScript(const QString &script,
                       std::function<void(const QVariant &)> callback) override
    {
        scripts.append(script);
        if (callback)
            callback(QVariant());
    }

    OrvyWebViewSettings settings;
    QList<QUrl> loads;
    QStringList scripts;

private:
    QPointer<QWidget> m_widget;
};

} // namespace orvy
