#include "app/UpdateCheck.h"

#include "model/GlobalSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

#ifndef FH_UPDATE_SERVER
#define FH_UPDATE_SERVER ""
#endif
#ifndef FH_PRODUCT_PAGE
#define FH_PRODUCT_PAGE ""
#endif

namespace {

constexpr int defaultTimeoutMs = 15000;
int g_timeoutMs = defaultTimeoutMs;

const char* const releaseInfoPath = "/release/release.info";

// The C locale, made once: the numbers of the release text never follow
// the user's decimal comma.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// HTTPS anywhere; plain HTTP only to this machine, where the tests serve.
bool isAllowedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

QString setting(const char* key, const char* fallback)
{
    const std::optional<QString> stored = GlobalSettings::standardUserDefaults()->stringForKey(QString::fromLatin1(key));
    return stored && !stored->isEmpty() ? *stored : QString::fromUtf8(fallback);
}

} // namespace

ReleaseInfo parseReleaseInfo(const QByteArray& text)
{
    // Exactly the received bytes, up to a NUL as a C string would end.
    const std::string bytes(text.constData(), size_t(text.size()));
    const char* start = bytes.c_str();
    ReleaseInfo info;
    char* end = nullptr;
    const float version = strtof_l(start, &end, cLocale());
    if (end == start)
        return info;
    info.version = version;
    if (*end != ',')
        return info;
    const char* build = end + 1;
    while (isSpace(*build))
        ++build;
    // strtoll would take a base prefix or more blanks; %d takes a sign and
    // decimal digits only.
    const char* digits = build;
    if (*digits == '+' || *digits == '-')
        ++digits;
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return info;
    errno = 0;
    char* buildEnd = nullptr;
    const long long value = std::strtoll(build, &buildEnd, 10);
    if (errno == ERANGE || value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return info;
    info.build = qint32(value);
    return info;
}

ReleaseCheck judgeRelease(const std::optional<QByteArray>& body, float ownVersion, qint32 ownBuild)
{
    if (!body || body->isEmpty())
        return ReleaseCheck::NothingReceived;
    const ReleaseInfo info = parseReleaseInfo(*body);
    if (info.version == 0.0f || info.build == 0)
        return ReleaseCheck::NoVersion;
    // A version that is no number is never greater: the build decides.
    if (info.version > ownVersion || info.build > ownBuild)
        return ReleaseCheck::Newer;
    return ReleaseCheck::NotNewer;
}

QUrl releaseInfoUrl()
{
    const QUrl server(setting("_updateServer", FH_UPDATE_SERVER), QUrl::StrictMode);
    // Only a scheme and a host (and a port): the path is ours.
    if (!isAllowedAddress(server) || (!server.path().isEmpty() && server.path() != QLatin1String("/"))
        || server.hasQuery() || server.hasFragment())
        return QUrl();
    QUrl url = server;
    url.setPath(QString::fromLatin1(releaseInfoPath));
    return url;
}

QUrl productPageUrl()
{
    const QUrl page(setting("_productPage", FH_PRODUCT_PAGE), QUrl::StrictMode);
    return isAllowedAddress(page) ? page : QUrl();
}

ReleaseInfoFetch::ReleaseInfoFetch(QObject* parent) : QObject(parent) {}

ReleaseInfoFetch::~ReleaseInfoFetch()
{
    // Gone before the answer: nobody hears of it.
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
    }
}

void ReleaseInfoFetch::setTimeoutForTesting(int milliseconds)
{
    g_timeoutMs = milliseconds > 0 ? milliseconds : defaultTimeoutMs;
}

void ReleaseInfoFetch::start(const QUrl& url)
{
    manager_ = new QNetworkAccessManager(this);
    // Nothing of the answer is kept: no cache, no cookies.
    manager_->setCookieJar(nullptr);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Fernhollow/%1").arg(QLatin1String(FERNHOLLOW_VERSION)));
    reply_ = manager_->get(request);
    reply_->setReadBufferSize(readLimit);
    connect(reply_, &QIODevice::readyRead, this, &ReleaseInfoFetch::readAvailable);
    connect(reply_, &QNetworkReply::finished, this, [this] {
        readAvailable();
        finish(reply_ && reply_->error() == QNetworkReply::NoError);
    });
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { finish(false); });
    timer_->start(g_timeoutMs);
}

void ReleaseInfoFetch::readAvailable()
{
    if (done_ || !reply_)
        return;
    body_ += reply_->read(readLimit - body_.size());
    // The rest of a long answer is never read.
    if (body_.size() >= readLimit)
        finish(true);
}

void ReleaseInfoFetch::finish(bool received)
{
    if (done_)
        return;
    done_ = true;
    if (timer_)
        timer_->stop();
    const int status = reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
        reply_->deleteLater();
    }
    std::optional<QByteArray> body;
    if (received && status == 200)
        body = body_;
    Q_EMIT finished(body);
}
