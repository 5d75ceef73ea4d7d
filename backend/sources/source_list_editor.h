#pragma once

#include "settings/settings_store.h"

#include <QJsonObject>

#include <optional>

namespace orvy::backend {

// Adds and removes entries of the "sources" list in settings.json: every way of
// adding a source (typed by hand, found on the network, a folder) ends here.
class SourceListEditor
{
public:
    explicit SourceListEditor(SettingsStore &settings);

    struct Failure
    {
        int status = 400;
        QString message;
    };

    // body: {"name", "url", "publicKey"?}. The URL must be file://, http:// or
    // https://; the key, when given, base64 of 32 bytes (an Ed25519 public key).
    // Returns the stored entry, with its new id.
    std::optional<QJsonObject> add(const QJsonObject &body, const QString &language,
                                   Failure *failure);
    // Any entry but the built-in one.
    bool remove(const QString &id, const QString &language, Failure *failure);

    static bool isAcceptedUrl(const QString &url);

private:
    QString freshId() const;

    SettingsStore &m_settings;
};

} // namespace orvy::backend
