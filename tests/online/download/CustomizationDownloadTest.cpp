// The download's safe forms against real servers on 127.0.0.1, without its screen: the size
// limits, TLS for "https" without any fall-back to plain HTTP, and the request time-out.
#include "online/download/CustomizationDownload.h"

#include "DownloadHarness.h"
#include "ProfileServer.h"
#include "TestProfile.h"
#include "ThrowAwayAuthority.h"
#include "online/download/DownloadMessages.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <thread>

namespace velotrix::test {
namespace {

using namespace std::chrono_literals;

// Relative to the application directory, as the directory helper expects.
const QString installedPath = QStringLiteral("xml/VELOTRIX.xml");

// The path must start with a slash, because the pattern puts it straight after the port.
QString addressOf(const char* scheme, int port, const char* path = "/VELOTRIX.xml") {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(QLatin1String(scheme))
        .arg(port)
        .arg(QLatin1String(path));
}

// What an installed application directory holds after a download that changed nothing.
void expectNothingInstalled(const DownloadDirectory& dir, const std::string& installed,
                            const FileInstallation& installation) {
    EXPECT_EQ(dir.read(installedPath), installed);
    // The whole listing is compared, so a stray picture, backup or partial file fails the check as
    // surely as a changed profile does.
    EXPECT_EQ(dir.files().join(u' ').toStdString(), "xml/VELOTRIX.xml xml/velotrix.dtd");
    EXPECT_FALSE(installation.taken.has_value());
}

struct SizeCase {
    const char* name;
    bool image; // the oversized resource is the image, else the document
    ProfileServer::Length length;
};

class DownloadSizeLimit : public testing::TestWithParam<SizeCase> {};

// Either the document or one of its pictures is too big, and in both cases the installed profile
// must stay byte for byte the same. For the picture this means that a document which arrived in
// full is still not installed.
TEST_P(DownloadSizeLimit, OversizedResourceIsRefusedAndNothingIsKept) {
    const SizeCase& c = GetParam();
    const std::string installed = sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml"));
    DownloadDirectory dir(installed);
    ProfileServer server;
    ASSERT_TRUE(dir.ok() && server.listening());
    const std::string demo = sourceText(QStringLiteral("resources/VELOTRIX.xml"));
    const std::string document = withImages(
        demo, {{ImageKey::VelotrixIcon, "/icon.png"}, {ImageKey::VelotrixViewImageOTP, "/otp.png"}},
        "127.0.0.1", server.port());
    // The icon is a proper small picture, so in the image cases only the other picture can cause
    // the refusal.
    server.serve("/icon.png", pngPicture(Qt::red));
    if (c.image) {
        server.serve("/VELOTRIX.xml", document);
        // One byte over the limit. The bytes are no picture at all, yet the message expected below
        // is about size, so the size is judged before the format.
        server.serve("/otp.png", std::string(static_cast<std::size_t>(maxImageBytes) + 1, 'x'), 200,
                     c.length);
    } else {
        // The document is followed by as many spaces as the limit allows, which puts the total
        // over it by the length of the document itself. Spaces after the root element leave the
        // XML well-formed, so size is the only ground for refusal.
        server.serve("/VELOTRIX.xml",
                     document + std::string(static_cast<std::size_t>(maxDocumentBytes), ' '), 200,
                     c.length);
    }

    FileInstallation installation(dir.directory());
    CustomizationDownload download(dir.directory(), installation);
    const DownloadRun run = runDownload(download, addressOf("http", server.port()), 5ms);

    ASSERT_EQ(run.last.kind, CustomizationDownload::Action::Kind::Finished);
    // Failures found by the download itself give 1. A refusing server's HTTP status is passed on
    // as it is, as the test of refusals below shows.
    EXPECT_EQ(download.failed(), 1);
    EXPECT_EQ(download.resultMessage().toStdString(),
              c.image ? downloadmessage::imageTooLarge : downloadmessage::documentTooLarge);
    expectNothingInstalled(dir, installed, installation);
}

// The last argument turns each case's name into part of the test name. GoogleTest needs such names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Limits, DownloadSizeLimit,
    testing::Values(SizeCase{"DocumentDeclared", false, ProfileServer::Length::Declared},
                    SizeCase{"DocumentUndeclared", false, ProfileServer::Length::Undeclared},
                    SizeCase{"ImageDeclared", true, ProfileServer::Length::Declared},
                    SizeCase{"ImageUndeclared", true, ProfileServer::Length::Undeclared}),
    [](const testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

// Together with the oversized cases this fixes the limit as inclusive.
TEST(DownloadSizeLimit, DocumentOfExactlyTheLimitIsAccepted) {
    DownloadDirectory dir(sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml")));
    ProfileServer server;
    ASSERT_TRUE(dir.ok() && server.listening());
    std::string document = sourceText(QStringLiteral("resources/VELOTRIX.xml"));
    const std::string open = "<!--";
    const std::string close = "-->\n";
    // The padding goes into an XML comment after the root element, so the document stays valid.
    // The comment marks take 8 bytes themselves. The demo profile must leave at least that much
    // room below the limit, since the subtraction is unsigned and would wrap around to a huge
    // count.
    const std::size_t padding =
        static_cast<std::size_t>(maxDocumentBytes) - document.size() - open.size() - close.size();
    document += open + std::string(padding, ' ') + close;
    ASSERT_EQ(document.size(), static_cast<std::size_t>(maxDocumentBytes));
    server.serve("/VELOTRIX.xml", document, 200, ProfileServer::Length::Undeclared);

    FileInstallation installation(dir.directory());
    CustomizationDownload download(dir.directory(), installation);
    runDownload(download, addressOf("http", server.port()), 5ms);

    EXPECT_EQ(download.failed(), 0) << download.resultMessage().toStdString();
    // The installed file equals what was served, padding included, so the document is stored as
    // received and not written anew.
    EXPECT_EQ(dir.read(installedPath), document);
}

// tlsServer is what the server speaks and scheme is what the address asks for. The two are
// independent, so mismatches can be tried.
struct TlsCase {
    const char* name;
    bool tlsServer;
    const char* scheme;
    bool installs;
};

class DownloadTls : public testing::TestWithParam<TlsCase> {};

// Runs the four pairings of scheme and server. Where they agree the profile and its picture are
// installed, and where they differ the download must end as a failed connection instead of trying
// the other protocol.
TEST_P(DownloadTls, HttpsIsFetchedOverTlsOnlyAndHttpStaysPlain) {
    const TlsCase& c = GetParam();
    ThrowAwayAuthority certificates;
    ASSERT_TRUE(certificates.ok()) << certificates.problem().toStdString();
    const std::string installed = sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml"));
    DownloadDirectory dir(installed);
    // The server is held by pointer because the case decides at run time which constructor is
    // used: with a certificate and key it speaks TLS, without them plain HTTP.
    auto server =
        c.tlsServer
            ? std::make_unique<ProfileServer>(certificates.serverCertificate().toStdString(),
                                              certificates.serverKey().toStdString())
            : std::make_unique<ProfileServer>();
    ASSERT_TRUE(dir.ok() && server->listening());
    // The image follows its own scheme: over TLS from the TLS server.
    const std::string document =
        withImages(sourceText(QStringLiteral("resources/VELOTRIX.xml")),
                   {{ImageKey::VelotrixViewImageOTP, "/otp.png"}}, "127.0.0.1", server->port(),
                   c.tlsServer ? "https" : "http");
    server->serve("/VELOTRIX.xml", document);
    server->serve("/otp.png", pngPicture(Qt::blue));

    FileInstallation installation(dir.directory());
    DownloadOptions options;
    // The authority was made for this test and no system store knows it, so the HTTPS case that
    // must install depends on being given its certificate.
    options.caFile = certificates.caFile();
    CustomizationDownload download(dir.directory(), installation, options);
    runDownload(download, addressOf(c.scheme, server->port()), 5ms);

    if (c.installs) {
        EXPECT_EQ(download.failed(), 0) << download.resultMessage().toStdString();
        EXPECT_EQ(dir.read(installedPath), document);
        // The picture counts as well: from the TLS server it has to come over TLS, checked against
        // the same authority.
        EXPECT_TRUE(dir.read(QStringLiteral("images/otp.png")).has_value());
        return;
    }
    EXPECT_EQ(download.failed(), 1);
    // The message is the default failure text followed by the host alone, without scheme or port.
    EXPECT_EQ(download.resultMessage(), QStringLiteral("Failed to connect server.\n127.0.0.1"));
    // The failure message alone would not rule out an attempt over the other protocol. An empty
    // request list shows that none reached the server.
    EXPECT_TRUE(server->requested().empty()) << "a request got through";
    expectNothingInstalled(dir, installed, installation);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, DownloadTls,
    testing::Values(
        TlsCase{
            .name = "HttpsFromTlsServer", .tlsServer = true, .scheme = "https", .installs = true},
        TlsCase{.name = "HttpsFromPlainServerIsNotDowngraded",
                .tlsServer = false,
                .scheme = "https",
                .installs = false},
        TlsCase{.name = "HttpToTlsServerStaysPlain",
                .tlsServer = true,
                .scheme = "http",
                .installs = false},
        TlsCase{
            .name = "HttpFromPlainServer", .tlsServer = false, .scheme = "http", .installs = true}),
    [](const testing::TestParamInfo<TlsCase>& param) { return std::string(param.param.name); });

// Tries a refusal at each stage: the document itself with 404, then a picture of a document that
// arrived properly with 403.
TEST(DownloadRefusal, FailedCarriesTheRefusingStatus) {
    struct Case {
        const char* refused;
        int status;
        const char* message;
    };
    for (const Case c : {Case{"/VELOTRIX.xml", 404, downloadmessage::documentStatus},
                         Case{"/otp.png", 403, downloadmessage::imageStatus}}) {
        DownloadDirectory dir(sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml")));
        ProfileServer server;
        ASSERT_TRUE(dir.ok() && server.listening());
        server.serve("/VELOTRIX.xml",
                     withImages(sourceText(QStringLiteral("resources/VELOTRIX.xml")),
                                {{ImageKey::VelotrixViewImageOTP, "/otp.png"}}, "127.0.0.1",
                                server.port()));
        server.serve("/otp.png", pngPicture(Qt::red));
        // Comes after the good answers because it replaces one of them under the same path. The
        // other stays good, so the refused path alone decides the outcome.
        server.serve(c.refused, "refused", c.status);

        FileInstallation installation(dir.directory());
        CustomizationDownload download(dir.directory(), installation);
        runDownload(download, addressOf("http", server.port()), 5ms);

        // The status is passed through unchanged, so a caller can tell 404 from 403, and both from
        // the plain 1 of other failures.
        EXPECT_EQ(download.failed(), c.status) << c.refused;
        EXPECT_EQ(download.resultMessage().toStdString(), c.message);
        EXPECT_EQ(download.step(), CustomizationDownload::failedStep);
    }
}

// Drives the download by hand instead of through the run helper, so that the time-out can be
// triggered at a chosen moment without waiting for it.
TEST(DownloadTimeOut, RequestWithoutAnswerEndsWithTheConnectionFailure) {
    const std::string installed = sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml"));
    DownloadDirectory dir(installed);
    ProfileServer server;
    ASSERT_TRUE(dir.ok() && server.listening());
    server.hold("/VELOTRIX.xml");

    FileInstallation installation(dir.directory());
    DownloadOptions options;
    options.connectionFailureText = QStringLiteral("No server.");
    CustomizationDownload download(dir.directory(), installation, options);
    ASSERT_EQ(download.start(addressOf("http", server.port())).kind,
              CustomizationDownload::Action::Kind::RequestSent);
    // Waits until the request has reached the server. Only then does the empty poll below mean
    // that the answer is outstanding.
    ASSERT_TRUE(server.waitForRequest("/VELOTRIX.xml", 5000));
    EXPECT_EQ(download.poll().kind, CustomizationDownload::Action::Kind::None);

    // The time-out is reported from outside and ends the download at once, although the server
    // still holds the request.
    EXPECT_EQ(download.timeOut().kind, CustomizationDownload::Action::Kind::Finished);
    EXPECT_EQ(download.failed(), 1);
    // The text from the options takes the place of the default one, and the host is still added on
    // a second line.
    EXPECT_EQ(download.resultMessage(), QStringLiteral("No server.\n127.0.0.1"));
    expectNothingInstalled(dir, installed, installation);
}

// Covers a server that keeps sending, only far too slowly. The limit on the whole file has to end
// this, as data never stops arriving.
TEST(DownloadDeadline, ABodyThatTricklesPastTheDeadlineEndsWithTheConnectionFailure) {
    const std::string installed = sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml"));
    DownloadDirectory dir(installed);
    ProfileServer server;
    ASSERT_TRUE(dir.ok() && server.listening());
    // Ten bytes a second never trip the stall rule.
    server.serve("/VELOTRIX.xml", sourceText(QStringLiteral("resources/VELOTRIX.xml")), 200,
                 ProfileServer::Length::Trickle);

    FileInstallation installation(dir.directory());
    DownloadOptions options;
    options.connectionFailureText = QStringLiteral("No server.");
    // At ten bytes a second about seven bytes arrive in this time, far less than the profile, so
    // the download cannot finish first.
    options.fileDeadline = 700ms;
    CustomizationDownload download(dir.directory(), installation, options);
    const auto start = std::chrono::steady_clock::now();
    const DownloadRun run = runDownload(download, addressOf("http", server.port()), 20ms, 10s);

    ASSERT_EQ(run.last.kind, CustomizationDownload::Action::Kind::Finished);
    // Leaves a slow machine ample room above 700 ms, yet in five seconds only about fifty bytes
    // could have come. Ending by then must be the deadline's work.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(download.failed(), 1);
    EXPECT_EQ(download.resultMessage(), QStringLiteral("No server.\n127.0.0.1"));
    expectNothingInstalled(dir, installed, installation);
}

// A PNG of side x side pixels in one bit a pixel: a few kilobytes however large the picture.
std::string bitmapPng(int side) {
    QImage image(side, side, QImage::Format_Mono);
    // QImage leaves the pixels of a new image uninitialised. Setting them all to zero makes the
    // content defined and lets it compress well: 4000 x 4000 pixels are 2,000,000 bytes before
    // compression.
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

struct PictureCase {
    const char* name;
    int side;
    bool accepted;
};

class DownloadPictureBudget : public testing::TestWithParam<PictureCase> {};

// The file is small while the picture it unfolds to is large, so the byte limit cannot stand in
// for this check. The pixel dimensions have to decide.
TEST_P(DownloadPictureBudget, PicturesBeyondTheBudgetAreRefusedBeforeDecoding) {
    const PictureCase& c = GetParam();
    const std::string installed = sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml"));
    DownloadDirectory dir(installed);
    ProfileServer server;
    ASSERT_TRUE(dir.ok() && server.listening());
    server.serve("/VELOTRIX.xml", withImages(sourceText(QStringLiteral("resources/VELOTRIX.xml")),
                                             {{ImageKey::VelotrixViewImageOTP, "/otp.png"}},
                                             "127.0.0.1", server.port()));
    server.serve("/otp.png", bitmapPng(c.side));

    FileInstallation installation(dir.directory());
    CustomizationDownload download(dir.directory(), installation);
    const auto start = std::chrono::steady_clock::now();
    runDownload(download, addressOf("http", server.port()), 5ms);

    // Applies to accepted and refused pictures alike, so neither may keep the download busy for
    // long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    if (c.accepted) {
        EXPECT_EQ(download.failed(), 0) << download.resultMessage().toStdString();
        EXPECT_TRUE(dir.read(QStringLiteral("images/otp.png")).has_value());
    } else {
        EXPECT_EQ(download.failed(), 1);
        // An oversized picture is reported as a format problem, not with the message used for too
        // many bytes. The document that names it is not installed either.
        EXPECT_EQ(download.resultMessage().toStdString(), downloadmessage::imageFormat);
        expectNothingInstalled(dir, installed, installation);
    }
}

// The budget includes 2048 x 2048 = 4,194,304 pixels. One more pixel a side gives 4,198,401 and is
// refused, which fixes the boundary from both sides.
INSTANTIATE_TEST_SUITE_P(Sides, DownloadPictureBudget,
                         testing::Values(PictureCase{"AtTheBudget", 2048, true},
                                         PictureCase{"OneBeyond", 2049, false},
                                         PictureCase{"FourThousand", 4000, false}),
                         [](const testing::TestParamInfo<PictureCase>& param) {
                             return std::string(param.param.name);
                         });

// The demo profile with its One-Time Password picture on the server, and the installed
// picture and a backup of an interrupted install in the application directory.
struct ImageInstallRun {
    // The members are ready by the time this body runs, so it only registers the answers and puts
    // the old picture in place. The backup is left to each test, which writes its own kind before
    // calling run().
    ImageInstallRun() {
        server.serve("/VELOTRIX.xml", document);
        server.serve("/otp.png", picture);
        dir.write(QStringLiteral("images/otp.png"), "old picture");
    }
    void run() { runDownload(download, addressOf("http", server.port()), 5ms); }

    // The order of these members matters, since they are initialised from top to bottom: document
    // needs the server's port, installation needs dir, and download needs both dir and
    // installation.
    ProfileServer server;
    DownloadDirectory dir{sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml"))};
    std::string document =
        withImages(sourceText(QStringLiteral("resources/VELOTRIX.xml")),
                   {{ImageKey::VelotrixViewImageOTP, "/otp.png"}}, "127.0.0.1", server.port());
    std::string picture = pngPicture(Qt::blue);
    FileInstallation installation{dir.directory()};
    CustomizationDownload download{dir.directory(), installation};
};

// A file under the backup's name must not stop a new install from replacing the picture.
TEST(DownloadImageInstall, ALeftoverBackupDoesNotBlockTheImage) {
    ImageInstallRun r;
    ASSERT_TRUE(r.dir.write(QStringLiteral("images/otp.png.sav"), "interrupted install"));

    r.run();

    EXPECT_EQ(r.download.failed(), 0) << r.download.resultMessage().toStdString();
    EXPECT_EQ(r.download.resultMessage().toStdString(), downloadmessage::success);
    EXPECT_EQ(r.dir.read(QStringLiteral("images/otp.png")), r.picture);
    // The leftover is gone as well, so the next install does not meet it again.
    EXPECT_EQ(r.dir.read(QStringLiteral("images/otp.png.sav")), std::nullopt);
}

// The picture fails only after the document has been installed, so unlike the refusals above this
// leaves a partly updated directory. The result must say so instead of reporting success.
TEST(DownloadImageInstall, AnImageThatCannotBeInstalledIsReportedNotASuccess) {
    ImageInstallRun r;
    // A folder with content under the backup's name can be neither removed nor replaced.
    ASSERT_TRUE(r.dir.write(QStringLiteral("images/otp.png.sav/keep"), "x"));

    r.run();

    // Counts as a failure even though the new document is already in use.
    EXPECT_EQ(r.download.failed(), 1);
    EXPECT_EQ(r.download.resultMessage().toStdString(), downloadmessage::imageNotInstalled);
    // The document is in place and taken; the entry keeps the picture it had.
    EXPECT_EQ(r.dir.read(installedPath), r.document);
    EXPECT_TRUE(r.installation.taken.has_value());
    // The old picture survives with its content, so the failed replacement has not cost the entry
    // its image.
    EXPECT_EQ(r.dir.read(QStringLiteral("images/otp.png")), "old picture");
}

// Polls until the download asks for a step or ends; gives up after five seconds.
CustomizationDownload::Action nextStep(CustomizationDownload& download) {
    // The limit keeps a download that never moves on from hanging the test run.
    const auto end = std::chrono::steady_clock::now() + 5s;
    CustomizationDownload::Action action;
    while (std::chrono::steady_clock::now() < end) {
        action = download.poll();
        // Other kinds, such as None while an answer is outstanding, are passed over. When time
        // runs out the last polled action is returned as it is, so callers have to check its kind
        // or step.
        if (action.kind == CustomizationDownload::Action::Kind::PostStep ||
            action.kind == CustomizationDownload::Action::Kind::Finished) {
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    return action;
}

// The document's check does not hold up the caller: its step returns at once, the outcome
// comes through poll, and Back while it runs leaves nothing behind.
TEST(DownloadCheck, RunsOffTheCallersThread) {
    // Both passes go the same way until the check has started. One then presses Back, the other
    // waits for the outcome.
    for (const bool pressBack : {false, true}) {
        const std::string installed = sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml"));
        DownloadDirectory dir(installed);
        ProfileServer server;
        ASSERT_TRUE(dir.ok() && server.listening());
        server.serve("/VELOTRIX.xml", sourceText(QStringLiteral("resources/VELOTRIX.xml")));
        FileInstallation installation(dir.directory());
        CustomizationDownload download(dir.directory(), installation);

        ASSERT_EQ(download.start(addressOf("http", server.port())).kind,
                  CustomizationDownload::Action::Kind::RequestSent);
        const CustomizationDownload::Action arrived = nextStep(download);
        // The document has arrived but is not checked yet: its check starts only when the caller
        // runs this step.
        ASSERT_EQ(arrived.step, CustomizationDownload::documentRequested);
        // Checking means the work has begun elsewhere and the result is still to come, so the
        // caller's thread is free again.
        EXPECT_EQ(download.runStep(arrived.step, arrived.index).kind,
                  CustomizationDownload::Action::Kind::Checking);
        // A repeated step message while the check runs starts nothing.
        EXPECT_EQ(download.runStep(arrived.step, arrived.index).kind,
                  CustomizationDownload::Action::Kind::None);
        if (pressBack) {
            // Back is pressed without polling for the outcome first, so the check may still be
            // running. The directory is examined straight afterwards and must be as it was.
            download.back();
            expectNothingInstalled(dir, installed, installation);
            continue;
        }
        // The outcome arrives as the next step to run, in the same way as a finished request does.
        const CustomizationDownload::Action checked = nextStep(download);
        EXPECT_EQ(checked.kind, CustomizationDownload::Action::Kind::PostStep);
        // A document that passes its check leads on to the search for pictures, so none is looked
        // for before the document is known to be good.
        EXPECT_EQ(checked.step, CustomizationDownload::findNextImage);
    }
}

} // namespace
} // namespace velotrix::test
