#pragma once
// The update check's parts that need no window: where the release
// information lives, reading it, and judging it against the own version.
//
// The answer of the server is outside input: it is read to at most 4 KiB,
// only as two numbers, and nothing of it is shown, stored or run.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtGlobal>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The release text's two numbers; 0 where the text gives none.
struct ReleaseInfo {
    float version = 0.0f;
    qint32 build = 0;
};

// Reads the text as "%f,%d" does in the C locale, whatever the user's
// locale: leading blanks, a number (also "nan", "inf", an exponent or a hex
// float), a comma right after it, blanks, an integer; what follows is
// ignored. Stops at a NUL byte. A build beyond 32 bits reads as 0.
ReleaseInfo parseReleaseInfo(const QByteArray& text);

// The outcomes of one check; the codes of the requested check's boxes.
enum class ReleaseCheck {
    NothingReceived = 1,
    NoVersion = 2,
    Newer = 3,
    NotNewer = 4,
};

// No body, or an empty one: nothing received. No version or no build: no
// version. Newer when either number is greater than the own one.
ReleaseCheck judgeRelease(const std::optional<QByteArray>& body, float ownVersion, qint32 ownBuild);

// The release information's address: the server (scheme and host) of the
// store's "_updateServer", else the build's default, with
// "/release/release.info". Invalid when there is no server or it is not
// an HTTPS address (plain HTTP only to 127.0.0.1).
QUrl releaseInfoUrl();
// The product page: the store's "_productPage", else the build's default;
// invalid unless an HTTPS address (or HTTP to 127.0.0.1).
QUrl productPageUrl();

// One request for the release information, asynchronous: the body of a
// 200 answer (at most the first 4 KiB), or nothing for an error, another
// status, a redirect to another origin or no answer within the time-out.
class ReleaseInfoFetch : public QObject {
    Q_OBJECT
public:
    explicit ReleaseInfoFetch(QObject* parent = nullptr);
    ~ReleaseInfoFetch() override;

    void start(const QUrl& url);

    static constexpr qsizetype readLimit = 4096;
    // The whole request's time limit in milliseconds (15 s; tests shorten it).
    static void setTimeoutForTesting(int milliseconds);

Q_SIGNALS:
    // Once per start.
    void finished(const std::optional<QByteArray>& body);

private:
    void readAvailable();
    void finish(bool received);

    QNetworkAccessManager* manager_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer* timer_ = nullptr;
    QByteArray body_;
    bool done_ = false;
};
