// velotrix-provider serve as a real process on 127.0.0.1, talked to over HTTP and HTTPS with
// a plain client; tokens are activated and compute their codes through the engine in this
// process, as the application would.
#include "../case_name.h"
#include "ProgramRun.h"
#include "ServerProcess.h"
#include "TokenHarness.h"
#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/StaticVectorBuilder.h"
#include "vtkc/vtkc.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <optional>
#include <sstream>

namespace velotrix::test {
namespace {

namespace fs = std::filesystem;
using provider::testing::generate;
using provider::testing::Token;
using provider::testing::TOKEN_PASSWORD;

// Starts the provider's server as a child process, sends it requests and checks the answers
// against the values it printed at start-up. A typical test calls start(), activates a token in
// this process from the /activate answer, lets it compute a code and submits that code to a
// verification page. The fixture owns the servers and a directory for their logs and input files.
// Answers come in two forms, key=value pairs separated by semicolons and pages with name=value
// lines, and each form has its own small parser here. The tests near the end cover file serving,
// bind addresses, HTTPS and refused start-ups.
constexpr const char* DEMO_PROFILE = VELOTRIX_SOURCE_DIR "/resources/VELOTRIX.xml";
constexpr int64_t CLOCK_TOLERANCE = 5; // seconds between the server's clock and this one

// A default-made Reply stands for a failed request, so tests can expect status -1 where a
// connection must not succeed.
struct Reply {
    int status = -1; // -1: no answer (no connection, TLS refused)
    std::string body;
};

// The result is false only when no HTTP response arrived; an error status such as 404 is still an
// answer and keeps its body.
Reply toReply(const httplib::Result& result) {
    return result ? Reply{result->status, result->body} : Reply{};
}

// Each call makes its own client, so no connection is carried from one request to the next, which
// matters for checks made after a server has stopped.
Reply get(int port, const std::string& path, const std::string& host = "127.0.0.1") {
    httplib::Client client(host, port);
    client.set_connection_timeout(std::chrono::seconds(5));
    return toReply(client.Get(path.c_str()));
}

// Verification is on and caFile names the authority to trust, so a certificate signed by another
// one ends the handshake and gives status -1.
Reply getTls(int port, const std::string& path, const std::string& caFile) {
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(caFile.c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(std::chrono::seconds(5));
    return toReply(client.Get(path.c_str()));
}

// The key=value; fields of a server answer.
std::map<std::string, std::string> answerFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::stringstream stream(body);
    std::string field;
    // "RC=0;MSG=a=b;" gives RC with "0" and MSG with "a=b": only the first equals sign splits,
    // pieces without one are skipped, and a final semicolon adds nothing.
    while (std::getline(stream, field, ';')) {
        size_t equals = field.find('=');
        if (equals != std::string::npos) {
            // emplace keeps the first value when a key is repeated.
            fields.emplace(field.substr(0, equals), field.substr(equals + 1));
        }
    }
    return fields;
}

// The value of a "name=" line of a page; empty when the page has none.
std::string pageLine(const std::string& page, const std::string& name) {
    std::stringstream stream(page);
    std::string line;
    while (std::getline(stream, line)) {
        // Matches at the start of the line only, and the equals sign belongs to the match, so
        // "result" does not find a line beginning with "results=".
        if (line.rfind(name + "=", 0) == 0) {
            return line.substr(name.size() + 1);
        }
    }
    // A line with an empty value gives the same result as no line, so callers cannot tell the two
    // apart.
    return {};
}

// Whole seconds since the epoch from the system clock, the scale on which SERVERTIME is compared.
int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A field missing from an answer reads as empty text. Turning it into 0 makes the time comparison
// fail with a message, where stoll would throw.
int64_t number(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
}

// Runs the engine's activation on the token's own vectors, which generate and serialNumberOf work
// from afterwards. The caller checks the return code.
int activateOnline(Token& token, const std::string& xfad, const std::string& password) {
    return VTKC_ActivateOnline(xfad.c_str(), password.c_str(), TOKEN_PASSWORD, nullptr,
                               token.sv.data(), token.dv.data());
}

// The serial buffer has one character more than the serial and starts as zeros, so the text is
// terminated. EXPECT is used because ASSERT needs a function that returns void; after a failure
// the text is still returned and the caller's comparison runs.
std::string serialNumberOf(const Token& token) {
    char serial[VTKC_SERIAL_LENGTH + 1] = {};
    char counter1[VTKC_COUNTER_TEXT_CAPACITY] = {};
    char counter2[VTKC_COUNTER_TEXT_CAPACITY] = {};
    char clock[VTKC_CLOCK_TEXT_CAPACITY] = {};
    EXPECT_GE(
        VTKC_GetTokenInfo(token.sv.data(), token.dv.data(), serial, counter1, counter2, clock), 0);
    return serial;
}

// Binary mode keeps zero bytes and line ends as given. The temporary stream closes at the end of
// its statement, so the file is complete before a server is started on it.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test its own directory and a list of running servers. Tests start servers through
// start() and refer to them by reference; TearDown ends their lifetime.
class ServeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's files.
        m_dir = fs::temp_directory_path() /
                ("velotrix-serve-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        // The name of a parameterised test contains a slash, so this may have to create more than
        // one level.
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // The servers go first, because their logs lie in the directory that is removed next.
        m_servers.clear();
        fs::remove_all(m_dir);
    }

    // A server on port 0 with the demo profile unless arguments name another.
    ServerProcess& start(std::vector<std::string> arguments = {}) {
        bool hasProfile = false;
        for (const std::string& word : arguments) {
            hasProfile = hasProfile || word == "--profile";
        }
        if (!hasProfile) {
            arguments.insert(arguments.end(), {"--profile", DEMO_PROFILE});
        }
        // Port 0 lets the system pick a free port, so servers never compete for a fixed one. Tests
        // must ask port() for the real number.
        arguments.insert(arguments.end(), {"--port", "0"});
        // Numbered by the servers started so far, server0.log, server1.log and so on, so that two
        // servers in one test do not share a log.
        std::string log = (m_dir / ("server" + std::to_string(m_servers.size()) + ".log")).string();
        m_servers.push_back(std::make_unique<ServerProcess>(arguments, log));
        // Only records the failure, since a function returning a reference cannot use ASSERT.
        // Tests that cannot go on without the server assert ready() themselves.
        EXPECT_TRUE(m_servers.back()->ready());
        return *m_servers.back();
    }

    // A token activated online from the server's answer, and the answer's fields.
    std::map<std::string, std::string> activate(ServerProcess& server, Token& token,
                                                const std::string& xfadKey = "XFAD") {
        Reply reply = get(server.port(), "/activate/" + server.value("identifier"));
        std::map<std::string, std::string> fields = answerFields(reply.body);
        // If the answer lacks xfadKey, the lookup yields empty text and activation fails here with
        // the whole answer shown. The test goes on, so later checks may fail as a consequence.
        EXPECT_EQ(activateOnline(token, fields[xfadKey], server.value("activationPassword")),
                  VTKC_OK)
            << reply.body;
        return fields;
    }

    fs::path m_dir;
    // Held through pointers so that the references start() hands out stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<ServerProcess>> m_servers;
};

TEST_F(ServeTest, PrintsItsAddressesAndEndsWithZeroOnEitherStopSignal) {
    // A fresh server for each signal, as a stopped one cannot be used again.
    for (int signal : {SIGTERM, SIGINT}) {
        ServerProcess& server = start();
        ASSERT_TRUE(server.ready());
        const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
        EXPECT_GT(server.port(), 0);
        EXPECT_EQ(server.value("address"), "127.0.0.1");
        // The placeholders are expected unfilled in the printed links; only scheme, host and port
        // are already real.
        EXPECT_EQ(server.value("activationUrl"), base + "/activate/%_userID_%");
        EXPECT_EQ(server.value("timeUrl"), base + "/time");
        EXPECT_EQ(server.value("eBankingUrl"),
                  base + "/ebanking?serial=%_serialNumber_%&otp=%_otp_%");
        // Checks the beginning only, so the link may go on with further fields after the first.
        EXPECT_EQ(
            server.value("eSignatureUrl")
                .rfind(base + "/esignature?serial=%_serialNumber_%&sg=%_sg_%&account=%_dtf1_%", 0),
            0u);
        EXPECT_EQ(server.value("staticVector"), "profile");
        EXPECT_EQ(get(server.port(), "/time").status, 200);
        EXPECT_EQ(server.stop(signal), 0) << strsignal(signal);
        // No answer at all is expected, not an error status: the port must be closed once stop()
        // has returned.
        EXPECT_EQ(get(server.port(), "/time").status, -1) << "still listening after the stop";
    }
}

TEST_F(ServeTest, ActivationAnswerActivatesATokenWithThePrintedPasswordOnly) {
    ServerProcess& server = start();
    Reply reply = get(server.port(), "/activate/" + server.value("identifier"));
    ASSERT_EQ(reply.status, 200);
    std::map<std::string, std::string> fields = answerFields(reply.body);
    EXPECT_EQ(fields["RC"], "0");
    EXPECT_FALSE(fields["MSG"].empty());
    // EXPECT_NEAR works on doubles, which hold second counts of this size exactly.
    EXPECT_NEAR(static_cast<double>(number(fields["SERVERTIME"])), static_cast<double>(now()),
                CLOCK_TOLERANCE);

    // The wrong password is tried on a token of its own, so the failed attempt cannot influence
    // the activation that follows.
    Token wrong;
    // The right password with one character added, so a comparison that ignored extra characters
    // would be noticed.
    EXPECT_NE(activateOnline(wrong, fields["XFAD"], server.value("activationPassword") + "0"),
              VTKC_OK);
    Token token;
    ASSERT_EQ(activateOnline(token, fields["XFAD"], server.value("activationPassword")), VTKC_OK);
    EXPECT_EQ(serialNumberOf(token), server.value("serialNumber"));
    EXPECT_EQ(get(server.port(), "/activate/" + server.value("identifier")).body, reply.body)
        << "every request for the identifier hands out the same token";
}

TEST_F(ServeTest, UnknownIdentifierGetsANonZeroReturnCodeAndAMessage) {
    ServerProcess& server = start({"--identifier", "4711"});
    // A different identifier, none, one with a digit too many and one with a digit too few: only
    // the whole identifier may match, not a part of it.
    for (const char* path : {"/activate/4712", "/activate/", "/activate/47110", "/activate/471"}) {
        std::map<std::string, std::string> fields = answerFields(get(server.port(), path).body);
        // Needed beside the next check, because a missing RC reads as empty text and that differs
        // from "0" as well.
        EXPECT_FALSE(fields["RC"].empty()) << path;
        EXPECT_NE(fields["RC"], "0") << path;
        EXPECT_FALSE(fields["MSG"].empty()) << path;
        // count() looks without inserting. An answer for an unknown identifier must not carry
        // activation data at all.
        EXPECT_EQ(fields.count("XFAD"), 0u) << path;
    }
    // "%34" is the character 4, so the path names identifier 4711 when the server decodes it and
    // an unknown one when it does not.
    EXPECT_EQ(answerFields(get(server.port(), "/activate/%34711").body)["RC"], "0")
        << "a percent-encoded identifier is decoded (4 is %34)";
}

TEST_F(ServeTest, ServerClockCarriesTheOffsetIntoTimeActivationAndVerification) {
    // One hour behind and 25 hours ahead, so both directions and a shift of more than a day are
    // covered.
    for (int32_t offset : {-3600, 90000}) {
        ServerProcess& server = start({"--time-offset", std::to_string(offset), "--identifier",
                                       "A1", "--activation-password", "unlock-me"});
        ASSERT_TRUE(server.ready());
        EXPECT_EQ(server.value("identifier"), "A1");
        EXPECT_EQ(server.value("activationPassword"), "unlock-me");
        std::map<std::string, std::string> time = answerFields(get(server.port(), "/time").body);
        EXPECT_NEAR(static_cast<double>(number(time["SERVERTIME"])),
                    static_cast<double>(now() + offset), CLOCK_TOLERANCE);

        Token token;
        std::map<std::string, std::string> fields = activate(server, token);
        const int64_t serverTime = number(fields["SERVERTIME"]);
        EXPECT_NEAR(static_cast<double>(serverTime), static_cast<double>(now() + offset),
                    CLOCK_TOLERANCE);
        // The correction a token would store after seeing the server's time. It is measured from
        // the answer, not copied from offset, so it may differ by the second or so the request
        // took.
        const auto shift = static_cast<int32_t>(serverTime - now());
        const std::string page = "/ebanking?serial=" + server.value("serialNumber") + "&otp=";

        // With shift 0 the code follows this machine's clock, which is at least an hour away from
        // the server's and must fall outside what the server accepts.
        std::string unsynchronised = generate(token, 1, {}, 0).response;
        EXPECT_EQ(pageLine(get(server.port(), page + unsynchronised).body, "result"), "rejected")
            << "a token that did not take the server's time is " << offset << " s off";
        // The same token with the correction applied. Acceptance here shows that the rejection
        // above came from the clock alone.
        std::string synchronised = generate(token, 1, {}, shift).response;
        EXPECT_EQ(pageLine(get(server.port(), page + synchronised).body, "result"), "accepted")
            << offset;
    }
}

// One request to the verification page: how the serial and the code are spoiled, if at all, and
// the result and reason lines the page must show.
struct PageCase {
    const char* name;
    bool knownSerial;
    const char* codeChange; // "": the code as computed; "drop": no code; else appended digit
    bool sendTwice;
    const char* result;
    const char* reason;
};

void PrintTo(const PageCase& tested, std::ostream* out) {
    *out << tested.name;
}

// Takes the servers and the directory from ServeTest and adds only the parameter interface;
// TestWithParam would bring in a second testing::Test base.
class EBankingPageTest : public ServeTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EBankingPageTest, VerifiesTheCodeOfTheTokenItIssued) {
    const PageCase& tested = GetParam();
    ServerProcess& server = start();
    Token token;
    activate(server, token);
    std::string code = generate(token, 1).response;
    ASSERT_EQ(code.size(), 6u);
    // The text is compared by content first, as any other non-empty value means a wrong digit.
    if (std::string(tested.codeChange) == "drop") {
        code.clear();
    } else if (*tested.codeChange != '\0') {
        // Moves the last digit on by one, with 9 going to 0: 123456 becomes 123457 and 123459
        // becomes 123450. The code keeps its six digits, so it is refused for its value and not
        // for its form.
        code.back() = code.back() == '9' ? '0' : static_cast<char>(code.back() + 1);
    }
    // One more digit than the issued serial, so it belongs to no token while the code itself stays
    // correct.
    const std::string serial =
        tested.knownSerial ? server.value("serialNumber") : server.value("serialNumber") + "9";
    const std::string path = "/ebanking?serial=" + serial + "&otp=" + code;
    Reply reply = get(server.port(), path);
    if (tested.sendTwice) {
        // The first use has to succeed, otherwise the rejection of the second would say nothing
        // about reuse.
        ASSERT_EQ(pageLine(reply.body, "result"), "accepted");
        reply = get(server.port(), path);
    }
    // A rejected code is still a normal page; the verdict stands in the result line, not in the
    // HTTP status.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(pageLine(reply.body, "result"), tested.result) << reply.body;
    // For an accepted code the expected reason is empty, which holds for an empty reason line and
    // for none.
    EXPECT_EQ(pageLine(reply.body, "reason"), tested.reason) << reply.body;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EBankingPageTest,
    ::testing::Values(PageCase{"CodeAsComputed", true, "", false, "accepted", ""},
                      PageCase{"CodeUsedTwice", true, "", true, "rejected", "no-match"},
                      PageCase{"CodeWithAWrongDigit", true, "wrong", false, "rejected", "no-match"},
                      PageCase{"NoCode", true, "drop", false, "rejected", "no-code"},
                      PageCase{"SerialOfNoToken", false, "", false, "rejected", "unknown-serial"}),
    vtkc::test::CaseName());

TEST_F(ServeTest, PagesEscapeWhatTheyEcho) {
    ServerProcess& server = start();
    // The values decode to a script tag and a b tag, so the server holds real angle brackets when
    // it builds the page.
    Reply reply = get(server.port(), "/ebanking?serial=%3Cscript%3E&otp=%3Cb%3E");
    EXPECT_EQ(pageLine(reply.body, "result"), "rejected");
    EXPECT_EQ(reply.body.find("<script>"), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find("<b>"), std::string::npos) << reply.body;
    // Shows that the serial really is echoed in escaped form; a page that left it out would pass
    // the two checks before this one.
    EXPECT_NE(reply.body.find("&lt;script&gt;"), std::string::npos) << reply.body;
}

// A profile of its own: another token type (prefix TST, 8-digit one-time password), other
// answer keys and other query parameter names, so that nothing of the demo profile can pass
// for it.
std::string ownProfile(const std::string& svText) {
    // Two raw literals are joined around svText, which goes in as it is and so must hold no XML
    // markup; the hex text passed by the test does not. Ampersands in the link paths are written
    // as &amp; because XML demands it, and they separate the query parameters who and code, or sn,
    // s, a, b and c.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<VelotrixCustomization>
  <VELOTRIX>
    <ActivationData>
      <OnlineActivation enabled="yes">
        <URL scheme="http"><URLAuthority>127.0.0.1</URLAuthority><URLPath>/activate/%_id_%</URLPath></URL>
        <ActivationResponse>
          <PARAM_KEY_SERVER_TIME>ACT_TIME</PARAM_KEY_SERVER_TIME>
          <PARAM_KEY_XFAD>ACT_DATA</PARAM_KEY_XFAD>
          <PARAM_KEY_RETURN_CODE>ACT_RC</PARAM_KEY_RETURN_CODE>
          <PARAM_KEY_MESSAGE>ACT_MSG</PARAM_KEY_MESSAGE>
          <PARAM_KEY_URL>ACT_URL</PARAM_KEY_URL>
        </ActivationResponse>
      </OnlineActivation>
      <OfflineActivation enabled="yes"><StaticVector>)" +
           svText + R"(</StaticVector></OfflineActivation>
    </ActivationData>
    <EBankingData><URL scheme="http"><URLAuthority>127.0.0.1</URLAuthority>
      <URLPath>/ebanking?who=%_serialNumber_%&amp;code=%_otp_%</URLPath></URL></EBankingData>
    <ESignatureData><URL scheme="http"><URLAuthority>127.0.0.1</URLAuthority>
      <URLPath>/esignature?sn=%_serialNumber_%&amp;s=%_sg_%&amp;a=%_dtf1_%&amp;b=%_dtf2_%&amp;c=%_dtf3_%</URLPath></URL></ESignatureData>
    <SynchronizeTimeData>
      <URL scheme="http"><URLAuthority>127.0.0.1</URLAuthority><URLPath>/time</URLPath></URL>
      <SynchronizeTimeResponse><PARAM_KEY_SERVER_TIME>NOW</PARAM_KEY_SERVER_TIME></SynchronizeTimeResponse>
    </SynchronizeTimeData>
  </VELOTRIX>
</VelotrixCustomization>
)";
}

TEST_F(ServeTest, ProfileGivesTokenTypeAnswerKeysAndQueryNames) {
    // Starts from the demo token and changes just the prefix and the code length, the two
    // properties checked on the activated token below.
    provider::StaticVectorParams params = provider::demoTokenParams();
    params.serialPrefix = "TST";
    params.app1.responseLength = 8;
    provider::BuiltStaticVector built = provider::buildStaticVector(params);
    ASSERT_EQ(built.code, 0);
    const std::string svText = provider::toHex(built.sv);
    // Must be on disk before start(), as the server is given its path on the command line.
    writeFile(m_dir / "own.xml", ownProfile(svText));
    ServerProcess& server = start({"--profile", (m_dir / "own.xml").string()});
    ASSERT_TRUE(server.ready());

    // The time answer uses the key NOW and the activation answer uses ACT_TIME, so the two names
    // from the profile cannot be mixed up unnoticed.
    std::map<std::string, std::string> time = answerFields(get(server.port(), "/time").body);
    EXPECT_NEAR(static_cast<double>(number(time["NOW"])), static_cast<double>(now()),
                CLOCK_TOLERANCE);
    Token online;
    // The data for activation is looked up under this profile's key; under the default XFAD the
    // lookup would be empty and the activation would fail.
    std::map<std::string, std::string> fields = activate(server, online, "ACT_DATA");
    EXPECT_EQ(fields["ACT_RC"], "0");
    EXPECT_FALSE(fields["ACT_MSG"].empty());
    EXPECT_NEAR(static_cast<double>(number(fields["ACT_TIME"])), static_cast<double>(now()),
                CLOCK_TOLERANCE);
    EXPECT_EQ(serialNumberOf(online).substr(0, 3), "TST");
    std::string otp = generate(online, 1).response;
    EXPECT_EQ(otp.size(), 8u);
    // Uses the parameter names who and code from the profile's link in place of serial and otp.
    Reply banking =
        get(server.port(), "/ebanking?who=" + server.value("serialNumber") + "&code=" + otp);
    EXPECT_EQ(pageLine(banking.body, "result"), "accepted") << banking.body;

    // The offline token, with the printed serial and code; its signature over the fields
    // under the profile's names. The third field is the placeholder a token leaves in the
    // link when it has fewer fields, which reads as an empty field.
    Token offline;
    ASSERT_EQ(provider::testing::activateOffline(offline, svText, server.value("offlineSerial"),
                                                 server.value("offlineCode1"),
                                                 server.value("offlineCode2")),
              VTKC_OK);
    EXPECT_EQ(serialNumberOf(offline), server.value("offlineSerialNumber"));
    // Signs three fields, the last one empty. They correspond to a, b and c in the profile's link,
    // in that order.
    std::string signature = generate(offline, 2, {"1234", "99", ""}).response;
    // Ends in "a=" so that the first field can be added below, once as signed and once altered.
    // The parameters stand in another order than in the profile, so the server has to go by their
    // names.
    const std::string query = "/esignature?sn=" + server.value("offlineSerialNumber") +
                              "&s=" + signature + "&b=99&c=%_dtf3_%&a=";
    // The trailing underscore is there because signed is a keyword.
    Reply signed_ = get(server.port(), query + "1234");
    EXPECT_EQ(pageLine(signed_.body, "result"), "accepted") << signed_.body;
    // Only the first field differs, 1235 for 1234, so the signature no longer fits the data.
    Reply altered = get(server.port(), query + "1235");
    EXPECT_EQ(pageLine(altered.body, "result"), "rejected") << altered.body;
    EXPECT_EQ(pageLine(altered.body, "reason"), "no-match") << altered.body;
}

TEST_F(ServeTest, CustomizationHostServesItsFolderAndNothingElse) {
    const std::string document = "<?xml version=\"1.0\"?><VelotrixCustomization/>\n";
    // The length is given because the bytes contain zeros: 8 of signature, 2 zeros and 6 letters
    // make 16. Without it the string would end after the first 8.
    const std::string image("\x89PNG\r\n\x1a\n\0\0binary", 16);
    writeFile(m_dir / "served" / "VELOTRIX.xml", document);
    writeFile(m_dir / "served" / "images" / "otp.png", image);
    // A real file right beside the served folder, so that a 404 for it below means refused and not
    // merely absent.
    writeFile(m_dir / "outside.txt", "not to be served");

    ServerProcess& server = start({"--customization-dir", (m_dir / "served").string()});
    EXPECT_EQ(server.value("customizationUrl"),
              "http://127.0.0.1:" + std::to_string(server.port()) + "/profile/");
    Reply got = get(server.port(), "/profile/VELOTRIX.xml");
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, document);
    got = get(server.port(), "/profile/images/otp.png");
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, image);
    // Two files that do not exist, then the way out of the folder with plain dots and with
    // percent-encoded ones, which turn into dots only after decoding.
    for (const char* path : {"/profile/MISSING.xml", "/profile/images/missing.png",
                             "/profile/../outside.txt", "/profile/%2E%2E/outside.txt"}) {
        EXPECT_EQ(get(server.port(), path).status, 404) << path;
    }

    // Without a folder the server prints an empty customizationUrl and answers 404 for a path that
    // the first server serves.
    ServerProcess& bare = start();
    EXPECT_EQ(bare.value("customizationUrl"), "");
    EXPECT_EQ(get(bare.port(), "/profile/VELOTRIX.xml").status, 404);
}

TEST_F(ServeTest, HelpAndNewsLinksOfTheDemoProfileLeadToPages) {
    ServerProcess& server = start();
    for (const char* path : {"/help", "/news/atm", "/news/offers", "/news/latest"}) {
        const Reply got = get(server.port(), path);
        EXPECT_EQ(got.status, 200) << path;
        EXPECT_NE(got.body.find("<h1>Velotrix demo"), std::string::npos) << path;
    }
    // The bare prefix without a topic is no page, so the news links are not matched by prefix
    // alone.
    EXPECT_EQ(get(server.port(), "/news/").status, 404);
}

TEST_F(ServeTest, ListensOnLoopbackOnlyUnlessToldOtherwise) {
    ServerProcess& loopback = start();
    EXPECT_EQ(get(loopback.port(), "/time", "127.0.0.2").status, -1);
    ServerProcess& other = start({"--bind", "127.0.0.2"});
    EXPECT_EQ(other.value("timeUrl"), "http://127.0.0.2:" + std::to_string(other.port()) + "/time");
    EXPECT_EQ(get(other.port(), "/time", "127.0.0.2").status, 200);
}

// openssl on the command line; fails the test when it does not succeed.
void openssl(const std::vector<std::string>& arguments) {
    // A failed ASSERT leaves only this function, not the test that called it, so callers have to
    // look at HasFatalFailure() afterwards.
    ProgramRun run = runProgram(VELOTRIX_OPENSSL_COMMAND, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// A certificate authority of its own: name.key and name.pem in dir.
void makeAuthority(const fs::path& dir, const std::string& name) {
    // -nodes leaves the key unencrypted, so openssl does not stop to ask for a passphrase. The CA
    // and keyCertSign extensions mark the certificate as one that may sign others, which
    // verification requires of an issuer.
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-days", "1", "-subj", "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign", "-keyout",
             (dir / (name + ".key")).string(), "-out", (dir / (name + ".pem")).string()});
}

TEST_F(ServeTest, ServesHttpsWithTheGivenCertificate) {
    makeAuthority(m_dir, "trusted");
    // An authority made in the same way that signs nothing, so the refusal below can only come
    // from the missing trust.
    makeAuthority(m_dir, "stranger");
    // The client connects by address, and an address is matched against an IP entry among the
    // subject's alternative names.
    writeFile(m_dir / "server.ext", "subjectAltName=IP:127.0.0.1\n");
    openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
             "/CN=127.0.0.1", "-keyout", (m_dir / "server.key").string(), "-out",
             (m_dir / "server.csr").string()});
    // Order matters: this step needs the authority's key and certificate and the signing request
    // made above. -CAcreateserial makes the serial number file, which a new authority does not
    // have yet.
    openssl({"x509", "-req", "-in", (m_dir / "server.csr").string(), "-CA",
             (m_dir / "trusted.pem").string(), "-CAkey", (m_dir / "trusted.key").string(),
             "-CAcreateserial", "-days", "1", "-extfile", (m_dir / "server.ext").string(), "-out",
             (m_dir / "server.pem").string()});
    // Ends the test if any openssl step failed, before a server is started on files that may not
    // exist.
    ASSERT_FALSE(HasFatalFailure());

    ServerProcess& server = start({"--https-cert", (m_dir / "server.pem").string(), "--https-key",
                                   (m_dir / "server.key").string()});
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(server.value("scheme"), "https");
    EXPECT_EQ(server.value("timeUrl"),
              "https://127.0.0.1:" + std::to_string(server.port()) + "/time");
    Reply trusted = getTls(server.port(), "/time", (m_dir / "trusted.pem").string());
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(answerFields(trusted.body).count("SERVERTIME"), 1u) << trusted.body;
    EXPECT_EQ(getTls(server.port(), "/time", (m_dir / "stranger.pem").string()).status, -1)
        << "a client that does not trust the certificate's authority is refused";
    // The same port that has just answered over TLS must give no HTTP reply to a client that
    // speaks plain text.
    EXPECT_EQ(get(server.port(), "/time").status, -1) << "no plain HTTP on the HTTPS port";
}

TEST_F(ServeTest, RefusesWhatItCannotServe) {
    writeFile(m_dir / "broken.xml", "<VelotrixCustomization>");
    writeFile(m_dir / "not-a-certificate.pem", "nothing");
    // Kept running through the whole loop so that its port is really taken when the last case asks
    // for it.
    ServerProcess& running = start();
    const std::string busyPort = std::to_string(running.port());
    const std::string profile = DEMO_PROFILE;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Exit code 2 stands for arguments or files that cannot be used, 1 for a port that is already
    // in use. 65536 is one above the highest port and 2147483648 one above the largest 32-bit
    // signed number, so both limits are tested at their edge.
    const std::vector<Case> cases = {
        {{}, 2},
        {{"--profile", (m_dir / "missing.xml").string()}, 2},
        {{"--profile", (m_dir / "broken.xml").string()}, 2},
        {{"--profile", profile, "--port", "65536"}, 2},
        {{"--profile", profile, "--time-offset", "2147483648"}, 2},
        {{"--profile", profile, "--identifier", "12345678"}, 2},
        {{"--profile", profile, "--identifier", "47/11"}, 2},
        {{"--profile", profile, "--activation-password", "with space"}, 2},
        {{"--profile", profile, "--https-cert", (m_dir / "not-a-certificate.pem").string()}, 2},
        {{"--profile", profile, "--https-cert", (m_dir / "not-a-certificate.pem").string(),
          "--https-key", (m_dir / "not-a-certificate.pem").string()},
         2},
        {{"--profile", profile, "--customization-dir", (m_dir / "missing").string()}, 2},
        {{"--profile", profile, "--port", busyPort}, 1},
    };
    for (const Case& tested : cases) {
        // The command line is built here because start() would add a profile and a port of its
        // own. runProgram waits for the program to end, so each case must be one that makes it
        // stop by itself.
        std::vector<std::string> arguments{"serve"};
        arguments.insert(arguments.end(), tested.arguments.begin(), tested.arguments.end());
        ProgramRun run = runProgram(VELOTRIX_PROVIDER_TOOL, arguments);
        // The arguments joined by spaces, to tell in a failure message which case it was.
        std::string shown;
        for (const std::string& word : tested.arguments) {
            shown += word + " ";
        }
        EXPECT_EQ(run.exitCode, tested.exitCode) << shown;
        EXPECT_EQ(run.out, "") << shown;
        // Counts newlines: the reason for refusing has to fit on exactly one finished line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
    }
}

} // namespace
} // namespace velotrix::test
