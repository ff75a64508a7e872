#include "update/update_server.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

#include "base/settings_keys.h"

namespace rz {
namespace {

// A timeout past ten minutes is a typo rather than a wish; it falls back to the default.
constexpr double kMaxTimeoutSeconds = 600.0;

QUrl joined(const QUrl& base, const QString& path) {
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/'))) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    return url;
}

std::chrono::milliseconds timeoutFrom(const QSettings& settings) {
    bool ok = false;
    const double seconds = settings.value(rz::settings::kSoftwareUpdateTimeout).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0.0 || seconds > kMaxTimeoutSeconds) {
        return kDefaultUpdateTimeout;
    }
    // At least a millisecond, so that a tiny value still means "a timeout" rather than none.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000.0)));
}

}  // namespace

UpdateServer updateServerFromSettings() {
    const QSettings settings(QStringLiteral("Rehearza"), QStringLiteral("Rehearza"));
    UpdateServer server;
    server.timeout = timeoutFrom(settings);
    const QString text =
        settings
            .value(rz::settings::kSoftwareUpdateServer, QString::fromLatin1(kDefaultUpdateServer))
            .toString()
            .trimmed();
    QUrl base(text, QUrl::StrictMode);
    // Only the web: a file or other scheme in the setting must not make the check read from
    // anywhere else.
    if (!base.isValid() ||
        (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https")) ||
        base.host().isEmpty()) {
        server.error = Reason::translated(
                           "UpdateServer",
                           QT_TRANSLATE_NOOP("UpdateServer",
                                             "the update server address \"%1\" is not an http or "
                                             "https address"))
                           .arg(text);
        return server;
    }
    base.setQuery(QString());
    base.setFragment(QString());
    server.versionList = joined(base, QStringLiteral("/rehearza/RehearzaVersionLeopard.xml"));
    server.discImage = joined(base, QStringLiteral("/Download/Rehearza.dmg"));
    server.webPage = joined(base, QStringLiteral("/rehearza/"));
    return server;
}

}  // namespace rz
