#pragma once
// Why a realtime cloud engine could not connect or be used. Users never see the name of an outside provider: the
// texts say "云端" / "Cloud" in its place, and only the maker's own server keeps its name, "Pelko".
#include "audio/live_engine_error.h"

#include <QMetaType>
#include <QString>

namespace pelko {

struct CloudRealtimeError {
    enum class Case {
        missingKey, // no key or grant for the chosen provider; the recording goes on on the device
        timeout,    // the connection did not open within the connect limit
        badKey,     // the provider refused the key (HTTP 401 or 403 on the upgrade)
        noCredit,   // the provider has no credit left (HTTP 402)
        server,     // anything else; `message` is already user-readable
    };

    Case kind = Case::server;
    // The service the failure concerns ("Soniox", "Deepgram", or "Pelko" for the maker's own server).
    QString provider;
    // Only for `server`.
    QString message;

    static CloudRealtimeError missingKey(const QString &provider) { return {Case::missingKey, provider, {}}; }
    static CloudRealtimeError timeout(const QString &provider) { return {Case::timeout, provider, {}}; }
    static CloudRealtimeError badKey(const QString &provider) { return {Case::badKey, provider, {}}; }
    static CloudRealtimeError noCredit(const QString &provider) { return {Case::noCredit, provider, {}}; }
    static CloudRealtimeError server(const QString &provider, const QString &message)
    {
        return {Case::server, provider, message};
    }

    // The text shown to the user, in the in-app language.
    QString description() const;
    // The same failure as the live engines report it.
    LiveEngineError toLiveEngineError() const;

    bool operator==(const CloudRealtimeError &) const = default;
};

// "Pelko" for the maker's own server; every other provider shows as "云端" / "Cloud".
QString displayProviderName(const QString &provider);
// "<provider>: <message>" with the colon of the shown language (full width in Chinese).
QString providerMessage(const QString &provider, const QString &message);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::CloudRealtimeError)
