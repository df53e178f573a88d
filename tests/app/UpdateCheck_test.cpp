// The update check against a local HTTP server on 127.0.0.1: what each
// answer of the server leads to, for a requested and for a silent check.
#include "FakePanes.h"

#include "app/UpdateCheck.h"
#include "model/GlobalSettings.h"
#include "platform/SingleInstance.h"
#include "support/MessageBoxAnswerer.h"
#include "support/UrlCatcher.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QDesktopServices>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// What the server answers to one request.
struct Answer {
    int status = 200;
    QByteArray body;
    // Complete header lines, each with its own "\r\n"; the text PORT in them is replaced by the
    // server's port.
    QByteArray headers;
    bool hang = false; // accept and never answer
};

// A minimal HTTP/1.1 server on 127.0.0.1: one answer per request, then the
// connection closes.
class LocalServer : public QObject {
public:
    // The callback gets the request's path and runs once per complete request.
    explicit LocalServer(std::function<Answer(const QByteArray& path)> respond) : respond_(std::move(respond))
    {
        // Port 0 lets the system pick a free one, so servers of several tests cannot collide.
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    // Must be read while the server listens, because port() is 0 after close().
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    void close() { server_.close(); }
    // The requested paths in order of arrival, including those left without an answer.
    QByteArrayList paths;

private:
    void serve(QTcpSocket* socket)
    {
        // The socket is still emitting its signal at this point, so it is deleted later from the
        // event loop.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request may arrive in several pieces, so the bytes are gathered per socket until
            // the blank line that ends the headers.
            QByteArray& request = pending_[socket];
            request += socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            // The path is the second word of the request line: "GET /a HTTP/1.1" gives "/a". A
            // line without a space gives an empty path.
            const QByteArray path = request.split(' ').value(1);
            paths.append(path);
            const Answer answer = respond_(path);
            // The path is already recorded, and the socket stays open in silence until the client
            // gives up.
            if (answer.hang)
                return;
            QByteArray headers = answer.headers;
            // The port is not known when a test writes its answer, as the server has yet to be
            // made.
            headers.replace("PORT", QByteArray::number(port()));
            // Content-Length is the size of the real body, so the client can tell a complete
            // answer from a broken one.
            QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: "
                             + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n" + headers
                             + "\r\n" + answer.body;
            socket->write(out);
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                // A large body leaves in many portions with a signal for each; the connection
                // closes after the last one.
                if (socket->bytesToWrite() == 0)
                    socket->disconnectFromHost();
            });
        });
    }

    QTcpServer server_;
    std::function<Answer(const QByteArray&)> respond_;
    QHash<QTcpSocket*, QByteArray> pending_;
};


const QString serverKey = QStringLiteral("_updateServer");
const QString pageKey = QStringLiteral("_productPage");
const QString questionTitle = QStringLiteral("Newer Verson Exists !!");
// The message when no usable answer came: no connection, a time-out, an error status, a refused
// redirect or an empty body.
const QString codeOne = QStringLiteral("Failed to Get Update Information.\nIt might be Internet Connection or Server "
                                       "Problem.");
// The message when text did arrive but its version or build reads as 0.
const QString codeTwo = QStringLiteral("Failed to Get Version Information.");
const QString latest = QStringLiteral("This is the latest version.\nYou don't need to update.");

// The tests run the controller's real check against a LocalServer; the server's origin reaches it
// through the shared settings.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SingleInstance::setServiceNameForTesting(
            QStringLiteral("com.pelmarsh.Fernhollow.Test%1").arg(QCoreApplication::applicationPid()));
        // Here 0 means not sandboxed and 1 sandboxed, where no check is made; -1 in TearDown()
        // ends the override.
        setSandboxStateForTesting(0);
        GlobalSettings::standardUserDefaults()->setString(QStringLiteral("https://example.invalid/fernhollow"),
                                                          pageKey);
        AppController::initialize();
        controller = std::make_unique<AppController>(fakes.factory());
        // All expected results are measured against version 5.6 and build 120: "5.7,100" is newer
        // by its version, "5.6,121" by its build.
        ownVersionNumber = 5.6f;
        ownBuildNumber = 120;
    }
    void TearDown() override
    {
        controller.reset();
        // The settings object outlives the fixture, so the server's address would otherwise carry
        // over into the next test.
        GlobalSettings::standardUserDefaults()->setString(QString(), serverKey);
        ReleaseInfoFetch::setTimeoutForTesting(0);
        setSandboxStateForTesting(-1);
        platform::SingleInstance::setServiceNameForTesting(QString());
    }

    void useServer(const QString& origin) { GlobalSettings::standardUserDefaults()->setString(origin, serverKey); }

    // Runs one check to its end, answering its box (if any) with Yes or No;
    // returns "<title>|<message>" of the box, or "" for none.
    QString check(bool manual, bool yes = false)
    {
        // It must exist before the check starts and until the events below are handled, since the
        // box opens in that time.
        MessageBoxAnswerer answerer = MessageBoxAnswerer::always(yes);
        controller->checkNewerVersion(manual);
        // The running request is a child of the controller, and its disappearance marks the end.
        // If no request was started, the condition holds at once.
        EXPECT_TRUE(waitFor([&] { return controller->findChildren<ReleaseInfoFetch*>().isEmpty(); }));
        // The box comes through the event queue once the request is let go.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // No check may show two boxes, and the result below reports just the first.
        EXPECT_LE(answerer.count(), 1);
        return answerer.count() ? answerer.titles.first() + "|" + answerer.messages.first() : QString();
    }

    // Takes the https pages the application opens, so a test can list them and no browser starts.
    UrlCatcher pages{QStringLiteral("https")};
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
};

TEST_F(UpdateCheckTest, EachAnswerOfTheServer)
{
    const QString question = questionTitle + "|Do you want to check Newer Version ?";
    const QString none;
    // A silent check speaks up for a newer release alone; "the same release" and all failures show
    // a box just when the check was requested.
    const struct {
        const char* name;
        Answer answer;
        QString requested;
        QString silent;
    } cases[] = {
        {"newer version", {200, "5.7,100"}, question, question},
        {"newer build", {200, "5.6,121"}, question, question},
        {"an older version with a newer build", {200, "5.5,130"}, question, question},
        {"a version that is no number", {200, "nan,121"}, question, question},
        {"the same release", {200, "5.6,120\n"}, "Latest Version|" + latest, none},
        {"no build", {200, "5.6"}, "ERROR|" + codeTwo, none},
        {"version 0", {200, "0,7"}, "ERROR|" + codeTwo, none},
        {"a build that is no number", {200, "5.6,abc"}, "ERROR|" + codeTwo, none},
        {"an empty body", {200, ""}, "ERROR|" + codeOne, none},
        {"not found", {404, "5.7,100"}, "ERROR|" + codeOne, none},
        // Followed, it would reach this server again under another name.
        {"a redirect to another origin", {302, "", "Location: http://localhost:PORT/elsewhere\r\n"},
         "ERROR|" + codeOne, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each row starts with an empty list of paths.
        LocalServer server([&](const QByteArray&) { return c.answer; });
        useServer(server.origin());
        EXPECT_EQ(check(true), c.requested);
        EXPECT_EQ(check(false), c.silent);
        // One request for each of the two checks. A followed redirect would have added
        // "/elsewhere".
        EXPECT_EQ(server.paths, (QByteArrayList{"/release/release.info", "/release/release.info"}));
    }
    // The answer No opened nothing.
    EXPECT_TRUE(pages.opened.isEmpty());
}

TEST_F(UpdateCheckTest, NoAnswerFromTheServer)
{
    // Nobody listens.
    {
        LocalServer server([](const QByteArray&) { return Answer{}; });
        // The address has to be taken before the server closes. Its port then has no listener and
        // the connection is refused.
        useServer(server.origin());
        server.close();
        EXPECT_EQ(check(true), "ERROR|" + codeOne);
        EXPECT_EQ(check(false), QString());
    }
    // It accepts and never answers: the time-out ends the check.
    ReleaseInfoFetch::setTimeoutForTesting(200);
    LocalServer server([](const QByteArray&) { return Answer{200, "", "", true}; });
    useServer(server.origin());
    EXPECT_EQ(check(true), "ERROR|" + codeOne);
    EXPECT_EQ(check(false), QString());
}

TEST_F(UpdateCheckTest, RedirectsStayWithinTheOrigin)
{
    LocalServer server([](const QByteArray& path) {
        // A location without a host stays on the same server, so this redirect is followed and the
        // second path delivers the release.
        if (path == "/release/release.info")
            return Answer{301, "", "Location: /release/moved.info\r\n"};
        return Answer{200, "5.7,100"};
    });
    useServer(server.origin());
    EXPECT_EQ(check(true), questionTitle + "|Do you want to check Newer Version ?");
    EXPECT_EQ(server.paths, (QByteArrayList{"/release/release.info", "/release/moved.info"}));
}

TEST_F(UpdateCheckTest, ALongAnswerIsReadTo4KiB)
{
    // The text begins with a valid release, so what is left after the cut can still be judged.
    const QByteArray huge = "5.7,100" + QByteArray(10 * 1024 * 1024, 'x');
    LocalServer server([&](const QByteArray&) { return Answer{200, huge}; });
    // The fetch is used without the controller here, because the size of the received body is not
    // visible through the message boxes.
    ReleaseInfoFetch fetch;
    // The outer optional tells whether the signal came, the inner one whether it carried a body.
    std::optional<std::optional<QByteArray>> result;
    QObject::connect(&fetch, &ReleaseInfoFetch::finished, [&](const std::optional<QByteArray>& body) { result = body; });
    fetch.start(QUrl(server.origin() + "/release/release.info"));
    // These two assertions guard the double dereference below, which needs both levels filled.
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->size(), ReleaseInfoFetch::readLimit);
    EXPECT_TRUE((*result)->startsWith("5.7,100xxx"));
    // The letters after 100 are ignored, and 5.7 beats 5.6 although build 100 is below 120.
    EXPECT_EQ(judgeRelease(*result, 5.6f, 120), ReleaseCheck::Newer);
}

TEST_F(UpdateCheckTest, YesOpensOnlyTheProductPage)
{
    LocalServer server([](const QByteArray&) {
        // With status 200 the Location header is no redirect, and it must not become the page that
        // opens either.
        return Answer{200, "9.0,900", "Location: https://elsewhere.invalid/\r\n"};
    });
    useServer(server.origin());
    EXPECT_EQ(check(false, true), questionTitle + "|Do you want to check Newer Version ?");
    // The page comes from the product page setting made in SetUp(), not from anything the server
    // sent.
    EXPECT_EQ(pages.opened, QList<QUrl>{QUrl("https://example.invalid/fernhollow")});
}

TEST_F(UpdateCheckTest, NoRequestWhenSandboxedOrWithoutServer)
{
    LocalServer server([](const QByteArray&) { return Answer{200, "5.7,100"}; });
    useServer(server.origin());
    setSandboxStateForTesting(1);
    // Even a requested check ends without a box when sandboxed.
    EXPECT_EQ(check(true), QString());
    EXPECT_EQ(check(false), QString());
    EXPECT_TRUE(server.paths.isEmpty());

    // No server is set: the silent check sends nothing, a requested one
    // says nothing was received.
    setSandboxStateForTesting(0);
    useServer(QString());
    EXPECT_EQ(check(false), QString());
    EXPECT_EQ(check(true), "ERROR|" + codeOne);
    // Only HTTPS leaves this machine; plain HTTP elsewhere is no server.
    useServer(QStringLiteral("http://example.invalid"));
    EXPECT_FALSE(releaseInfoUrl().isValid());
    useServer(QStringLiteral("https://example.invalid:8443"));
    // A port in the setting is kept and the fixed release path is added to it.
    EXPECT_EQ(releaseInfoUrl(), QUrl("https://example.invalid:8443/release/release.info"));
    useServer(QStringLiteral("https://example.invalid/other/path"));
    // The setting must be a bare origin; one with a path of its own is refused and not joined.
    EXPECT_FALSE(releaseInfoUrl().isValid());
    EXPECT_TRUE(server.paths.isEmpty());
}

// The text is read as "%f,%d" would read it: blanks before a number are skipped, reading stops at
// the first mismatch, and whatever was not reached stays 0.
TEST(ReleaseInfoText, ReadsLikeTheFormatInTheCLocale)
{
    const struct {
        // A byte array with an explicit length can hold the row with a zero byte inside. Reading
        // ends at that byte, so its build is 0.
        QByteArray text;
        float version;
        qint32 build;
    } cases[] = {
        {"5.6,120", 5.6f, 120},
        {"  5.6,120\nnotes", 5.6f, 120},
        {"5.6, 120", 5.6f, 120},   // the integer skips blanks
        {"5.6 ,120", 5.6f, 0},     // the comma must follow the number
        {"5.6,120abc", 5.6f, 120}, // the rest is ignored
        {"5.6e1,3", 56.0f, 3},
        {"0x1p2,5", 4.0f, 5},
        {"5.6,-3", 5.6f, -3},
        {"5.6,99999999999", 5.6f, 0}, // beyond 32 bits
        {"5,6,120", 5.0f, 6},
        {QByteArray("5.6\0,120", 8), 5.6f, 0},
        {"abc", 0.0f, 0},
        {"", 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ReleaseInfo info = parseReleaseInfo(c.text);
        EXPECT_FLOAT_EQ(info.version, c.version);
        EXPECT_EQ(info.build, c.build);
    }
    // NaN equals nothing, itself included, so this case cannot be a row of the table.
    EXPECT_TRUE(std::isnan(parseReleaseInfo("nan,121").version));
    EXPECT_EQ(parseReleaseInfo("nan,121").build, 121);
    // A version that is no number never wins; infinity does.
    EXPECT_EQ(judgeRelease(QByteArray("nan,120"), 5.6f, 120), ReleaseCheck::NotNewer);
    // Infinity is greater than 5.6, so it wins although build 1 is below 120. NaN loses every
    // comparison, which leaves the decision to the build.
    EXPECT_EQ(judgeRelease(QByteArray("inf,1"), 5.6f, 120), ReleaseCheck::Newer);
}

TEST(ReleaseInfoText, AGermanDecimalCommaChangesNothing)
{
    // A locale whose decimal separator is a comma, made for this test.
    QTemporaryDir locales;
    // The result is not 0 when the tool is missing or fails, and the test is then skipped.
    const int made = QProcess::execute(QStringLiteral("localedef"),
                                       {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                        QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("de_DE.UTF-8"))});
    // The C library looks for locales in this directory, so it must be set before setlocale().
    qputenv("LOCPATH", locales.path().toLocal8Bit());
    const char* set = made == 0 ? std::setlocale(LC_NUMERIC, "de_DE.UTF-8") : nullptr;
    if (!set) {
        // The variable is removed on this path as well, because the skip leaves the test here.
        qunsetenv("LOCPATH");
        GTEST_SKIP() << "no German locale can be made here";
    }
    float scanned = 0;
    int build = 0;
    // With a decimal comma, "%f" takes the 5 and stops at the point. The comma of the format then
    // fails to match, so build keeps its 0.
    std::sscanf("5.6,120", "%f,%d", &scanned, &build);
    // This has to run while the German locale is in force, or the test would prove nothing.
    const ReleaseInfo info = parseReleaseInfo("5.6,120");
    // The locale belongs to the whole process, so it is put back before the results are compared
    // and before other tests run.
    std::setlocale(LC_NUMERIC, "C");
    qunsetenv("LOCPATH");
    // The C library's own reading stops at the point...
    EXPECT_FLOAT_EQ(scanned, 5.0f);
    // ...ours does not.
    EXPECT_FLOAT_EQ(info.version, 5.6f);
    EXPECT_EQ(info.build, 120);
}

} // namespace
