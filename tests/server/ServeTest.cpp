// velotrix-server as real processes on 127.0.0.1, on both back ends: the commands and their
// CSV, tokens activated through velotrix-token and through the server's own activation
// exchange, hostile requests, concurrent requests on one and on two processes, a process
// killed under load, one stopped with requests in flight, and the demo pages.
#include "ProgramRun.h"
#include "ServerFixture.h"
#include "ServerProcess.h"
#include "provider/Hex.h"
#include "vtkc/vtkc.h"

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fstream>
#include <httplib.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velotrix::test {
namespace {

namespace fs = std::filesystem;
using provider::testing::generate;
using provider::testing::Token;

constexpr const char* DEMO_PROFILE = VELOTRIX_SOURCE_DIR "/resources/VELOTRIX.xml";

struct Reply {
    int status = -1; // -1: no answer
    std::string body;
};

// A result is empty only when no HTTP answer arrived. A refusal such as 401 is still a result and
// keeps its status, so -1 always means trouble with the connection itself.
Reply toReply(const httplib::Result& result) {
    return result ? Reply{result->status, result->body} : Reply{};
}

// Splits at each comma and knows no quoting, which is enough for cells without commas of their
// own. The header, if the text has one, becomes row 0.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            fields.push_back(cell);
        }
        // getline yields no cell after a final comma: "A,1,2," gives three cells. The empty fourth
        // is added here, so that a row with an empty last column keeps its full width.
        if (!line.empty() && line.back() == ',') {
            fields.emplace_back();
        }
        rows.push_back(fields);
    }
    return rows;
}

// Splits a body such as "RC=0;SERVERTIME=5" into names and values. The cut is at the first equals
// sign, so a value may contain further ones. Parts without an equals sign are dropped, and of two
// equal names the first is kept.
std::map<std::string, std::string> answerFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::stringstream stream(body);
    std::string field;
    while (std::getline(stream, field, ';')) {
        size_t equals = field.find('=');
        if (equals != std::string::npos) {
            fields.emplace(field.substr(0, equals), field.substr(equals + 1));
        }
    }
    return fields;
}

// Finds the first line that begins with the name and an equals sign; the name elsewhere in a line
// does not count. An empty result can mean either a missing line or an empty value.
std::string pageLine(const std::string& page, const std::string& name) {
    std::stringstream stream(page);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.rfind(name + "=", 0) == 0) {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

// One client connection (kept alive) to a server.
class Client {
public:
    explicit Client(int port) : m_client("127.0.0.1", port) {
        // These limits bound how long a silent server can hold up a test. When one runs out the
        // request has no result, and the caller sees status -1.
        m_client.set_connection_timeout(std::chrono::seconds(5));
        m_client.set_read_timeout(std::chrono::seconds(20));
        m_client.set_keep_alive(true);
    }
    Reply verify(const std::string& key, const nlohmann::json& body) {
        return post(key, body.dump());
    }
    Reply post(const std::string& key, const std::string& body,
               const std::string& type = "application/json") {
        httplib::Headers headers;
        // An empty key leaves the header out altogether, which is how a test sends a request
        // without credentials.
        if (!key.empty()) {
            headers.emplace("Authorization", "Bearer " + key);
        }
        return toReply(m_client.Post("/v1/verify", headers, body, type.c_str()));
    }
    Reply get(const std::string& path) { return toReply(m_client.Get(path.c_str())); }

private:
    httplib::Client m_client;
};

// The request body for a one-time code of application 1. Requests for application 2 also carry the
// signed fields, so their tests build the body themselves.
nlohmann::json otpBody(const std::string& serial, const std::string& code) {
    return {{"serial", serial}, {"application", 1}, {"code", code}};
}

// Boils an answer down to one word to compare: "accepted" or the reason of a rejection. Anything
// that is not such an answer comes back as its status and body, so that a failed comparison shows
// what the server really said.
std::string resultOf(const Reply& reply) {
    // The last argument turns off exceptions: a body that is not JSON gives a discarded value,
    // which the next line handles.
    nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (answer.is_discarded() || !answer.contains("result")) {
        return "status " + std::to_string(reply.status) + ": " + reply.body;
    }
    return answer["result"] == "accepted" ? "accepted" : answer.value("reason", "?");
}

// Gives each test a new database prepared by the init command, a master key file and one API key.
// Tests then enrol tokens with tool, start servers with serve and talk to them through Client,
// while counterInDatabase looks at the stored state without going through a server.
class ServeTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A failed ASSERT in the base class leaves only that function, so the failure has to be
        // looked up here before the set-up goes on.
        if (HasFatalFailure()) {
            return;
        }
        m_keyFile = (m_dir / "master.key").string();
        m_url = newDatabaseUrl();
        ProgramRun init =
            tool({"init", "--db", m_url, "--profile", DEMO_PROFILE, "--master-key", m_keyFile});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        // The key has to be added after init, which prepares the database, and its text is taken
        // from the command's output.
        ProgramRun added = tool({"api-key", "add", "bank", "--db", m_url});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        m_apiKey = added.value("key");
    }
    void TearDown() override {
        // Destroys the server objects first, before the base class takes down what they were
        // started with.
        m_servers.clear();
        BackendTest::TearDown();
    }

    ProgramRun tool(const std::vector<std::string>& arguments, RunOptions options = {}) {
        return runProgram(VELOTRIX_SERVER_TOOL, arguments, options);
    }

    // Starts one more server on the test's database. Port 0 lets the system pick a free port,
    // which callers read from port(). The returned reference stays valid when a later call grows
    // the vector, because the vector holds pointers and the objects themselves do not move.
    ServerProcess& serve(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments{"--db",    m_url,      "--master-key",
                                           m_keyFile, "--listen", "127.0.0.1:0"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // The number of servers so far makes the name unique: serve0.log, then serve1.log.
        const std::string log = (m_dir / ("serve" + std::to_string(m_servers.size()) + ".log"));
        m_servers.push_back(std::make_unique<ServerProcess>(arguments, log));
        EXPECT_TRUE(m_servers.back()->ready());
        return *m_servers.back();
    }

    // Enrols count offline tokens and activates each through the engine.
    std::vector<std::pair<std::string, Token>> offlineTokens(int count) {
        ProgramRun enrolled = tool(
            {"enrol", "--db", m_url, "--master-key", m_keyFile, "--count", std::to_string(count)});
        EXPECT_EQ(enrolled.exitCode, 0) << enrolled.err;
        std::vector<std::pair<std::string, Token>> tokens;
        std::vector<std::vector<std::string>> rows = csvRows(enrolled.out);
        // Row 0 is the header. In the others column 0 is the token's name, column 1 its serial and
        // columns 2 and 3 the activation codes, the last of them empty for the demo token type.
        for (size_t i = 1; i < rows.size(); ++i) {
            Token token;
            EXPECT_EQ(provider::testing::activateOffline(token, demoSvText(), rows[i][1],
                                                         rows[i][2], rows[i][3]),
                      VTKC_OK);
            tokens.emplace_back(rows[i][0], token);
        }
        // Catches a short or long enrolment. Activation failures are reported separately above,
        // and their tokens still count here.
        EXPECT_EQ(tokens.size(), static_cast<size_t>(count));
        return tokens;
    }

    // The stored last accepted counter of application 1, read from the database directly.
    std::string counterInDatabase(const std::string& serial) {
        // Opens a connection of its own for each call, so it sees what has been committed and also
        // works after the server has been killed.
        std::string error;
        std::unique_ptr<server::TokenDatabase> database = server::TokenDatabase::open(m_url, error);
        server::TokenRow row;
        if (!database || database->loadToken(serial, row) != server::DbStatus::Ok) {
            ADD_FAILURE() << "cannot read " << serial << ": " << error;
            // The empty text matches no counter, so a caller's comparison fails as well.
            return {};
        }
        return std::to_string(row.applications[0].counter);
    }

    std::string m_url;
    std::string m_keyFile;
    std::string m_apiKey;
    std::vector<std::unique_ptr<ServerProcess>> m_servers;
};

TEST_P(ServeTest, CommandsPrintTheirLettersAndKeepTheKeyPrivate) {
    struct stat status {};
    ASSERT_EQ(stat(m_keyFile.c_str(), &status), 0);
    // The mask removes the file type bits and leaves the permissions: only the owner may read and
    // write the key.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::ifstream keyFile(m_keyFile);
    std::string keyText;
    std::getline(keyFile, keyText);
    EXPECT_TRUE(std::regex_match(keyText, std::regex("[0-9A-F]{64}"))) << keyText;

    ProgramRun offline = tool({"enrol", "--db", m_url, "--master-key", m_keyFile, "--count", "3"});
    ASSERT_EQ(offline.exitCode, 0) << offline.err;
    std::vector<std::vector<std::string>> rows = csvRows(offline.out);
    // The header and three tokens.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"token", "serial", "code1", "code2"}));
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u);
        // The token's name is the prefix and the serial: serial 1234567 belongs to VLX1234567.
        EXPECT_EQ(rows[i][0], "VLX" + rows[i][1]);
        EXPECT_TRUE(std::regex_match(rows[i][1], std::regex("[0-9]{7}")));
        EXPECT_TRUE(std::regex_match(rows[i][2], std::regex("[0-9]{20}"))) << rows[i][2];
        EXPECT_EQ(rows[i][3], "") << "the demo token type has one-part codes";
    }
    const fs::path users = m_dir / "users.txt";
    // The ids are handed out in file order, so the second enrolled token, in row 2, is checked for
    // bob below.
    std::ofstream(users) << "alice\nbob\n";
    ProgramRun online = tool({"enrol", "--db", m_url, "--master-key", m_keyFile, "--count", "2",
                              "--online", "--user-ids", users.string()});
    ASSERT_EQ(online.exitCode, 0) << online.err;
    rows = csvRows(online.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"token", "identifier", "activation_password"}));
    EXPECT_TRUE(std::regex_match(rows[1][1], std::regex("[0-9]{7}")));
    EXPECT_TRUE(std::regex_match(rows[1][2], std::regex("[0-9]{12}")));
    ProgramRun shown = tool({"token", "show", rows[2][0], "--db", m_url});
    EXPECT_EQ(shown.value("user-id"), "bob");
    EXPECT_EQ(shown.value("counter1"), "0");
    EXPECT_EQ(shown.value("locked"), "no");

    // A second init must not replace a master key that is already there; it reports the key as
    // kept.
    ProgramRun again =
        tool({"init", "--db", m_url, "--profile", DEMO_PROFILE, "--master-key", m_keyFile});
    EXPECT_EQ(again.value("master-key"), "kept");
    // Opens the key file to other users. The tool has to refuse it and name the permissions it
    // wants.
    chmod(m_keyFile.c_str(), 0644);
    ProgramRun open = tool({"enrol", "--db", m_url, "--master-key", m_keyFile, "--count", "1"});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_NE(open.err.find("0600"), std::string::npos) << open.err;
    EXPECT_EQ(tool({"enrol", "--db", m_url, "--count", "1"}).exitCode, 2);
    EXPECT_EQ(
        tool({"enrol", "--db", "mysql://x", "--master-key", m_keyFile, "--count", "1"}).exitCode,
        1);

    ProgramRun audit = tool({"audit", "--db", m_url, "--since", "2000-01-01"});
    rows = csvRows(audit.out);
    // The header, the init, the API key, three offline and two online tokens make 1 + 1 + 1 + 3 +
    // 2 = 8 rows. Further entries may follow them, so this is a lower bound.
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"time", "serial", "action", "result", "reason", "client"}));
    EXPECT_EQ(rows[1][2], "init");
    EXPECT_EQ(rows[2][2], "api-key-add");
    EXPECT_EQ(rows[3][2], "enrol");
    EXPECT_TRUE(
        std::regex_match(rows[3][0], std::regex("20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z")));
    // The filter by serial leaves the header and the one enrolment entry of that token.
    EXPECT_EQ(csvRows(tool({"audit", "--db", m_url, "--serial", rows[3][1]}).out).size(), 2u);
}

// Follows one token from the enrolment letter through the velotrix-token program to the server,
// then through replay, locking, unlocking and disabling. The steps build on each other: each
// answer depends on the counter and the state that the earlier requests left behind.
TEST_P(ServeTest, TokenActivatedByVelotrixTokenIsAcceptedOnceWrongCodesLockIt) {
    ProgramRun enrolled = tool({"enrol", "--db", m_url, "--master-key", m_keyFile, "--count", "1"});
    std::vector<std::vector<std::string>> letter = csvRows(enrolled.out);
    ASSERT_EQ(letter.size(), 2u);
    // The application's directory with the demo profile, and a scratch home for the store.
    const fs::path app = m_dir / "app";
    fs::create_directories(app / "xml");
    fs::create_directories(m_dir / "home");
    fs::copy_file(DEMO_PROFILE, app / "xml" / "VELOTRIX.xml");
    fs::copy_file(VELOTRIX_SOURCE_DIR "/resources/velotrix.dtd", app / "xml" / "velotrix.dtd");
    std::ofstream(app / "Velotrix.ini") << "defaultKey=SERVERTEST\r\ndefaultPath=\r\n";
    RunOptions options;
    // The token's local password. Both activate-offline and otp read it from standard input, so
    // the two share these options.
    options.input = "1234\n";
    options.environment = {{"HOME", (m_dir / "home").string()},
                           {"XDG_CONFIG_HOME", (m_dir / "home").string()}};
    ProgramRun activated = runProgram(VELOTRIX_TOKEN_TOOL,
                                      {"activate-offline", "--app-dir", app.string(), "--serial",
                                       letter[1][1], "--code", letter[1][2], "--password-stdin"},
                                      options);
    ASSERT_EQ(activated.value("result"), "0") << activated.out << activated.err;
    // Each call runs the program again on the same store and gives the token's next code, so two
    // calls never stand for the same request.
    auto otp = [&] {
        ProgramRun computed = runProgram(
            VELOTRIX_TOKEN_TOOL, {"otp", "--app-dir", app.string(), "--password-stdin"}, options);
        EXPECT_EQ(computed.value("result"), "0") << computed.out;
        return computed.value("code");
    };

    ServerProcess& server = serve();
    Client client(server.port());
    const std::string serial = letter[1][0];
    const std::string code = otp();
    Reply first = client.verify(m_apiKey, otpBody(serial, code));
    EXPECT_EQ(first.status, 200);
    nlohmann::json answer = nlohmann::json::parse(first.body);
    EXPECT_EQ(answer["result"], "accepted") << first.body;
    EXPECT_EQ(answer["counter"], 1);
    EXPECT_EQ(answer["step"], 0);
    // Parsing and writing the answer again sorts the members and drops blanks, so equality means
    // that the body already had this form.
    EXPECT_EQ(first.body, answer.dump()) << "the answer is the JSON library's own form";
    Reply replay = client.verify(m_apiKey, otpBody(serial, code));
    EXPECT_EQ(replay.body, nlohmann::json::parse(replay.body).dump());
    EXPECT_EQ(resultOf(replay), "replay");
    // Keeps the first five digits and changes the sixth, so the code is certain to differ from the
    // real one: 123456 becomes 123457, and 123459 becomes 123450. The code has to have at least
    // six digits.
    const std::string wrong = code.substr(0, 5) + (code[5] == '9' ? '0' : char(code[5] + 1));
    // All ten wrong codes are still answered with no-match. The lock shows only in the eleventh
    // request, which is refused although its code is right.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(resultOf(client.verify(m_apiKey, otpBody(serial, wrong))), "no-match") << i;
    }
    EXPECT_EQ(resultOf(client.verify(m_apiKey, otpBody(serial, otp()))), "locked");
    EXPECT_EQ(tool({"token", "unlock", serial, "--db", m_url}).value("result"), "done");
    // The code refused during the lock was never accepted, so this one is two steps past the last
    // accepted code. Its acceptance also shows that the server tolerates a skipped code.
    EXPECT_EQ(resultOf(client.verify(m_apiKey, otpBody(serial, otp()))), "accepted");
    EXPECT_EQ(tool({"token", "disable", serial, "--db", m_url}).value("disabled"), "yes");
    EXPECT_EQ(resultOf(client.verify(m_apiKey, otpBody(serial, otp()))), "disabled");
    EXPECT_EQ(resultOf(client.verify(m_apiKey, otpBody("VLX0000000", code))), "unknown-serial");
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST_P(ServeTest, TokenActivatedThroughTheActivationExchangeIsAccepted) {
    ProgramRun enrolled =
        tool({"enrol", "--db", m_url, "--master-key", m_keyFile, "--count", "1", "--online"});
    std::vector<std::vector<std::string>> letter = csvRows(enrolled.out);
    ASSERT_EQ(letter.size(), 2u);
    ServerProcess& server = serve();
    Client client(server.port());
    // In the online letter column 1 is the identifier used in the address and column 2 the
    // activation password, which stays on the client's side.
    Reply activation = client.get("/activate/" + letter[1][1]);
    ASSERT_EQ(activation.status, 200);
    std::map<std::string, std::string> fields = answerFields(activation.body);
    EXPECT_EQ(fields["RC"], "0");
    Token token;
    // Combines the server's XFAD answer with the password from the letter and fills the token's
    // two vectors. An ASSERT, because every later code is computed from them.
    ASSERT_EQ(VTKC_ActivateOnline(fields["XFAD"].c_str(), letter[1][2].c_str(),
                                  provider::testing::TOKEN_PASSWORD, nullptr, token.sv.data(),
                                  token.dv.data()),
              VTKC_OK);
    // The server's clock minus the local one: 1005 against 1000 gives 5. Passing it to generate
    // makes the token count in the server's time.
    const auto shift = static_cast<int32_t>(std::stoll(fields["SERVERTIME"]) - std::time(nullptr));
    EXPECT_EQ(resultOf(client.verify(
                  m_apiKey, otpBody(letter[1][0], generate(token, 1, {}, shift).response))),
              "accepted");
    // The same data goes into the signature and into the request; the server can confirm the code
    // only for the fields it is given.
    const std::vector<std::string> data{"123", "456"};
    EXPECT_EQ(resultOf(client.verify(m_apiKey, {{"serial", letter[1][0]},
                                                {"application", 2},
                                                {"code", generate(token, 2, data, shift).response},
                                                {"fields", data}})),
              "accepted");
    EXPECT_EQ(answerFields(client.get("/activate/" + letter[1][1]).body)["RC"], "1")
        << "handed out once";
    EXPECT_EQ(answerFields(client.get("/time").body).count("SERVERTIME"), 1u);
}

// Sends bad requests around one good code and then uses that code. Since the code is part of
// several refused bodies, its acceptance at the end proves that none of them consumed it.
TEST_P(ServeTest, HostileRequestsGetAClearRefusalAndWriteNothing) {
    std::vector<std::pair<std::string, Token>> tokens = offlineTokens(1);
    const std::string serial = tokens[0].first;
    const std::string code = generate(tokens[0].second, 1).response;
    fs::create_directories(m_dir / "served" / "images");
    std::ofstream(m_dir / "served" / "VELOTRIX.xml") << "<profile/>";
    // Lies one level above the served folder, exactly where "../secret.txt" would lead.
    std::ofstream(m_dir / "secret.txt") << "outside";
    ServerProcess& server = serve({"--customization-dir", (m_dir / "served").string()});
    Client client(server.port());
    std::unique_ptr<server::TokenDatabase> database;
    std::string error;
    database = server::TokenDatabase::open(m_url, error);
    ASSERT_TRUE(database) << error;
    // Taken after the enrolment, which writes audit entries of its own.
    const long long auditBefore = database->auditCount();

    const std::string valid = otpBody(serial, code).dump();
    struct Case {
        const char* name;
        std::string key;
        std::string body;
        int status;
    };
    // Each row breaks one thing. The 401 rows carry a valid body, so only the key can be the
    // cause; the others carry the valid key. Blanks before JSON are allowed, so the huge body
    // fails on its size alone, while the nested one has 8000 + 8000 = 16000 bytes, stays below
    // that size and reaches the JSON check.
    const std::vector<Case> cases = {
        {"no key", "", valid, 401},
        {"wrong key", std::string(64, 'a'), valid, 401},
        {"key with a quote", "' OR '1'='1", valid, 401},
        {"not JSON", m_apiKey, "serial=" + serial, 400},
        {"unknown member", m_apiKey,
         R"({"serial":")" + serial + R"(","application":1,"code":")" + code + R"(","counter":0})",
         400},
        {"application 3", m_apiKey,
         R"({"serial":")" + serial + R"(","application":3,"code":")" + code + R"("})", 400},
        {"huge body", m_apiKey, std::string(20000, ' ') + valid, 413},
        {"deep nesting", m_apiKey, std::string(8000, '[') + std::string(8000, ']'), 400},
    };
    for (const Case& tested : cases) {
        Reply reply = client.post(tested.key, tested.body);
        EXPECT_EQ(reply.status, tested.status) << tested.name << ": " << reply.body;
        // The answer to an oversized body is held to its status only, not to the JSON error form.
        if (tested.status != 413) {
            nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
            EXPECT_TRUE(answer.contains("error")) << tested.name << ": " << reply.body;
        }
    }
    // Tries to leave the served folder by plain dots, by encoded dots (%2e%2e decodes to two
    // dots), from within a subfolder and by an absolute path. The last matters because joining an
    // absolute path to an fs::path replaces the folder in front.
    for (const char* path : {"/profile/../secret.txt", "/profile/%2e%2e/secret.txt",
                             "/profile/images/../../secret.txt", "/profile//etc/passwd"}) {
        Reply reply = client.get(path);
        // Any client error will do; what counts is that the request is neither served nor makes
        // the server fail.
        EXPECT_GE(reply.status, 400) << path;
        EXPECT_LT(reply.status, 500) << path;
        EXPECT_EQ(reply.body.find("outside"), std::string::npos) << path;
    }
    EXPECT_EQ(client.get("/profile/VELOTRIX.xml").body, "<profile/>");
    EXPECT_EQ(client.get("/ebanking?serial=" + serial + "&otp=" + code).status, 404)
        << "the demo pages only with --demo-pages";
    // Both checks have to stand before the next request, which is accepted and moves the counter
    // from 0 to 1.
    EXPECT_EQ(database->auditCount(), auditBefore) << "a refused request writes nothing";
    EXPECT_EQ(counterInDatabase(serial), "0");
    EXPECT_EQ(resultOf(client.verify(m_apiKey, otpBody(serial, code))), "accepted")
        << "the code was never used";

    // The figures follow from the requests above: one acceptance, and three 401 answers from the
    // three rows with a bad key. The duration count of 1 shows that the refused requests are not
    // timed.
    Reply metrics = client.get("/metrics");
    EXPECT_NE(metrics.body.find("velotrix_verify_results_total{result=\"accepted\"} 1"),
              std::string::npos)
        << metrics.body;
    EXPECT_NE(metrics.body.find("velotrix_requests_total{route=\"verify\",status=\"401\"} 3"),
              std::string::npos)
        << metrics.body;
    EXPECT_NE(metrics.body.find("velotrix_verify_duration_seconds_count 1"), std::string::npos);
    EXPECT_EQ(client.get("/healthz").body, "ok\n");
}

// Sends every request at once from threads, each with a connection of its own.
template <class Request>
void concurrently(int threads, Request request) {
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        // The number is copied because the loop goes on changing it. The callable may be held by
        // reference, since all threads are joined before this function returns.
        running.emplace_back([&request, t] { request(t); });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
}

// Checks that a code is accepted once even when its copies arrive together, across two processes
// where the back end allows it. The outcome must not depend on which request comes first.
TEST_P(ServeTest, TwoHundredRequestsWithOneCodeAcceptItOnce) {
    std::vector<std::pair<std::string, Token>> tokens = offlineTokens(1);
    const std::string code = generate(tokens[0].second, 1).response;
    // Two processes share a PostgreSQL database; SQLite is served by one.
    std::vector<int> ports{serve().port()};
    if (GetParam() == Backend::Postgres) {
        ports.push_back(serve().port());
    }
    constexpr int REQUESTS = 200;
    constexpr int THREADS = 50;
    std::atomic<int> accepted{0};
    std::atomic<int> replays{0};
    std::atomic<int> accepter{-1};
    concurrently(THREADS, [&](int t) {
        // Deals the threads out in turn: with two servers, even numbers go to the first and odd
        // ones to the second, 25 threads each.
        Client client(ports[static_cast<size_t>(t) % ports.size()]);
        // 200 requests over 50 threads are 4 for each, sent one after the other on the thread's
        // connection.
        for (int i = 0; i < REQUESTS / THREADS; ++i) {
            std::string result = resultOf(client.verify(m_apiKey, otpBody(tokens[0].first, code)));
            if (result == "accepted") {
                ++accepted;
                accepter = t;
            }
            // Adds 1 or 0. A request that failed in some other way is counted nowhere, so the two
            // totals below, 1 and 199, also prove that all 200 were answered properly.
            replays += result == "replay";
        }
    });
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(replays, REQUESTS - 1);
    EXPECT_EQ(counterInDatabase(tokens[0].first), "1");
}

// Loads the server with many tokens at once. Different tokens must not disturb each other, and no
// acceptance may get lost between processes.
TEST_P(ServeTest, ThousandCodesOfHundredTokensAreEachAcceptedOnce) {
    constexpr int TOKENS = 100;
    constexpr int CODES = 10;
    std::vector<std::pair<std::string, Token>> tokens = offlineTokens(TOKENS);
    std::vector<std::vector<std::string>> codes(TOKENS);
    for (int i = 0; i < TOKENS; ++i) {
        for (int c = 0; c < CODES; ++c) {
            // All codes are made before the load starts, so that the threads do nothing but send.
            // Each call moves the token on, which gives ten codes in a row.
            codes[static_cast<size_t>(i)].push_back(
                generate(tokens[static_cast<size_t>(i)].second, 1).response);
        }
    }
    std::vector<int> ports{serve().port()};
    if (GetParam() == Backend::Postgres) {
        ports.push_back(serve().port());
    }
    // One thread per token sends its codes in the order the token made them; the tokens'
    // requests all run at once.
    std::atomic<int> accepted{0};
    std::mutex mutex;
    std::vector<std::string> wrong;
    concurrently(TOKENS, [&](int t) {
        Client client(ports[static_cast<size_t>(t) % ports.size()]);
        // The order matters: accepting a later code moves the counter past the earlier ones, which
        // would then be refused.
        for (const std::string& code : codes[static_cast<size_t>(t)]) {
            std::string result = resultOf(
                client.verify(m_apiKey, otpBody(tokens[static_cast<size_t>(t)].first, code)));
            if (result == "accepted") {
                ++accepted;
            } else {
                // The other results are collected from all threads in one vector, which needs the
                // lock; the atomic count does not.
                std::lock_guard lock(mutex);
                wrong.push_back(result);
            }
        }
    });
    EXPECT_EQ(accepted, TOKENS * CODES);
    // The text after the check is evaluated only on failure, when the vector has a first element.
    EXPECT_TRUE(wrong.empty()) << wrong.front();
    for (const auto& [serial, token] : tokens) {
        // Ten accepted codes leave each token's counter at 10, which confirms the clients' count
        // from the database side.
        EXPECT_EQ(counterInDatabase(serial), std::to_string(CODES)) << serial;
    }
}

// Kills the server in the middle of the load and compares what the clients were told with what the
// database holds. An acceptance a client has seen must have been stored before the answer was
// sent.
TEST_P(ServeTest, KilledUnderLoadEveryAnsweredAcceptanceIsInTheDatabase) {
    constexpr int TOKENS = 20;
    constexpr int CODES = 200;
    std::vector<std::pair<std::string, Token>> tokens = offlineTokens(TOKENS);
    std::vector<std::vector<std::string>> codes(TOKENS);
    for (int i = 0; i < TOKENS; ++i) {
        for (int c = 0; c < CODES; ++c) {
            codes[static_cast<size_t>(i)].push_back(
                generate(tokens[static_cast<size_t>(i)].second, 1).response);
        }
    }
    ServerProcess& server = serve();
    const int port = server.port();
    // Each thread writes only its own element, and they are read after all threads have been
    // joined, so no lock is needed.
    std::vector<int> lastAccepted(TOKENS, 0);
    std::atomic<int> answered{0};
    std::atomic<bool> clientsDone{false};
    std::thread killer([&] {
        // Waits for 20 * 5 = 100 answers of a possible 4000, so that the kill falls well inside
        // the load. The second condition ends the wait when the clients stop before that; without
        // it the join below would hang.
        while (answered < TOKENS * 5 && !clientsDone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(server.pid(), SIGKILL);
    });
    concurrently(TOKENS, [&](int t) {
        Client client(port);
        for (const std::string& code : codes[static_cast<size_t>(t)]) {
            Reply reply =
                client.verify(m_apiKey, otpBody(tokens[static_cast<size_t>(t)].first, code));
            if (reply.status != 200) {
                return; // the server is gone
            }
            ++answered;
            nlohmann::json answer = nlohmann::json::parse(reply.body);
            if (answer["result"] == "accepted") {
                lastAccepted[static_cast<size_t>(t)] = answer["counter"].get<int>();
            }
        }
    });
    // Set only after every client has returned, and before the join that may depend on it.
    clientsDone = true;
    killer.join();
    // The exit code of a process ended by a signal is given as 128 plus its number, here 128 + 9 =
    // 137.
    EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    int total = 0;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const int stored = std::stoi(counterInDatabase(tokens[t].first));
        // A client sends its codes in order and one at a time, so the database can be ahead by one
        // request at most. If the last answer said 57, the stored counter is 57, or 58 when the
        // next code was committed but its answer was lost.
        EXPECT_GE(stored, lastAccepted[t]) << tokens[t].first;
        EXPECT_LE(stored, lastAccepted[t] + 1) << "at most the request in flight";
        total += lastAccepted[t];
    }
    // With all 4000 codes accepted the kill would have come too late and the checks above would
    // prove nothing.
    EXPECT_LT(total, TOKENS * CODES) << "the server was killed before the load ended";
}

// One request written in two halves on its own connection, so that it is still being read
// when the server is told to stop.
class SplitRequest {
public:
    // Connects and prepares the two halves but sends nothing. A failed connection is only
    // remembered; sendFirstHalf reports it.
    SplitRequest(int port, const std::string& key, const std::string& body) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const std::string request = "POST /v1/verify HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Authorization: Bearer " +
                                    key + "\r\nContent-Type: application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        // Puts the cut inside the body. With 150 bytes of headers and a body of 60 the first part
        // is 210 - 30 = 180 bytes long: the server has all headers and knows from Content-Length
        // that 30 bytes are still to come.
        const size_t half = request.size() - body.size() / 2;
        m_first = request.substr(0, half);
        m_rest = request.substr(half);
    }
    ~SplitRequest() { close(m_socket); }
    SplitRequest(const SplitRequest&) = delete;
    SplitRequest& operator=(const SplitRequest&) = delete;

    bool sendFirstHalf() { return m_connected && sendAll(m_first); }
    bool sendRest() { return sendAll(m_rest); }

    // The answer's status and body, read up to its Content-Length; status -1 when the
    // connection ends before the whole answer arrived.
    Reply answer() {
        // Limits each wait for data to 20 seconds. After that recv fails, and the answer counts as
        // missing.
        timeval timeout{20, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string received;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        size_t length = 0;
        while (true) {
            // Looks for the end of the headers after each piece until it is found; from then on
            // the length is known and only the amount received matters.
            if (headerEnd == std::string::npos) {
                headerEnd = received.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    std::smatch found;
                    const std::string head = received.substr(0, headerEnd);
                    if (!std::regex_search(
                            head, found,
                            std::regex("Content-Length: *([0-9]+)", std::regex::icase))) {
                        return {};
                    }
                    length = std::stoul(found[1]);
                }
            }
            // The 4 is the blank line after the headers. With the headers ending at 100 and a
            // length of 40, the answer is complete at 144 bytes.
            if (headerEnd != std::string::npos && received.size() >= headerEnd + 4 + length) {
                break;
            }
            const ssize_t got = recv(m_socket, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return {};
            }
            received.append(buffer, static_cast<size_t>(got));
        }
        if (received.rfind("HTTP/1.1 ", 0) != 0) {
            return {};
        }
        // "HTTP/1.1 " has nine characters, so the three digits of the status begin at position 9.
        return Reply{std::stoi(received.substr(9, 3)), received.substr(headerEnd + 4, length)};
    }

private:
    bool sendAll(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // connection into an error result; otherwise SIGPIPE would end the whole test program.
            const ssize_t wrote =
                send(m_socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) {
                return false;
            }
            sent += static_cast<size_t>(wrote);
        }
        return true;
    }

    int m_socket = -1;
    bool m_connected = false;
    std::string m_first;
    std::string m_rest;
};

// With WNOHANG waitpid returns 0 while the child runs. For a child that has ended it returns the
// pid and uses up the exit status, so a later wait for the same child finds nothing.
bool stillRunning(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Holds eight requests half sent while the server is told to stop, then completes them. The server
// has to wait for them, answer each one, store the result and end normally.
TEST_P(ServeTest, SigtermFinishesTheRequestsInFlightAndCommitsThem) {
    constexpr int TOKENS = 8;
    std::vector<std::pair<std::string, Token>> tokens = offlineTokens(TOKENS);
    // Sixteen threads for eight requests, so that each open request can hold a thread while it
    // waits for its second half.
    ServerProcess& server = serve({"--threads", std::to_string(2 * TOKENS)});
    std::vector<std::unique_ptr<SplitRequest>> requests;
    for (auto& [serial, token] : tokens) {
        requests.push_back(std::make_unique<SplitRequest>(
            server.port(), m_apiKey, otpBody(serial, generate(token, 1).response).dump()));
        ASSERT_TRUE(requests.back()->sendFirstHalf());
    }
    // Time for the server's threads to take the connections and wait for the bodies.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(server.pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // An impatient second SIGTERM changes nothing either.
    kill(server.pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Has to come before the second halves are sent: at this point the server has every reason to
    // stop except the unfinished requests.
    EXPECT_TRUE(stillRunning(server.pid())) << "the server left requests unanswered";
    // Sends all second halves before any answer is read, so that the requests finish side by side
    // and not one by one.
    for (const std::unique_ptr<SplitRequest>& request : requests) {
        EXPECT_TRUE(request->sendRest());
    }
    for (size_t t = 0; t < requests.size(); ++t) {
        Reply reply = requests[t]->answer();
        EXPECT_EQ(reply.status, 200) << tokens[t].first;
        EXPECT_EQ(resultOf(reply), "accepted") << tokens[t].first;
    }
    // The server was already told to stop above; what counts here is the exit code 0, a regular
    // end and not death by a signal.
    EXPECT_EQ(server.stop(SIGTERM), 0);
    for (const auto& [serial, token] : tokens) {
        EXPECT_EQ(counterInDatabase(serial), "1") << serial;
    }
}

// Goes through the demo pages with links as a browser's form would send them. The pages state
// their outcome in lines such as "result=accepted", which pageLine picks out.
TEST_P(ServeTest, DemoPagesCheckCodesAndShowAForm) {
    std::vector<std::pair<std::string, Token>> tokens = offlineTokens(1);
    ServerProcess& server = serve({"--demo-pages"});
    Client client(server.port());
    Reply start = client.get("/");
    EXPECT_EQ(start.status, 200);
    EXPECT_NE(start.body.find("<form method=\"get\" action=\"/ebanking\">"), std::string::npos);
    EXPECT_NE(start.body.find("name=\"account\""), std::string::npos)
        << "the profile names the signature's first field";
    const std::string serial = tokens[0].first;
    const std::string code = generate(tokens[0].second, 1).response;
    const std::string path = "/ebanking?serial=" + serial + "&otp=" + code;
    Reply page = client.get(path);
    EXPECT_EQ(pageLine(page.body, "result"), "accepted") << page.body;
    EXPECT_NE(page.body.find("value=\"" + serial + "\""), std::string::npos) << "the form keeps it";
    // The same link again carries a code that is already used, so loading a page twice does not
    // count as two logins.
    EXPECT_EQ(pageLine(client.get(path).body, "reason"), "replay");
    EXPECT_EQ(pageLine(client.get("/ebanking?serial=" + serial).body, "reason"), "no-code");
    const std::vector<std::string> data{"1234", "42"};
    const std::string signature = generate(tokens[0].second, 2, data).response;
    // %25 decodes to a percent sign, so the third field arrives as %_dtf3_%. The signature covers
    // only the two values in data and is still accepted, so this text does not count as a signed
    // field.
    Reply signed_ = client.get("/esignature?serial=" + serial + "&sg=" + signature +
                               "&account=1234&amount=42&reference=%25_dtf3_%25");
    EXPECT_EQ(pageLine(signed_.body, "result"), "accepted") << signed_.body;
    for (const char* information : {"/help", "/news/atm"}) {
        EXPECT_NE(client.get(information).body.find("<h1>Velotrix demo"), std::string::npos)
            << information;
    }
    // The values decode to <script> and "><b>. The page repeats the serial in its form, so both
    // checks make sure that neither text appears there unescaped.
    Reply hostile = client.get("/ebanking?serial=%3Cscript%3E&otp=%22%3E%3Cb%3E");
    EXPECT_EQ(pageLine(hostile.body, "reason"), "unknown-serial");
    EXPECT_EQ(hostile.body.find("<script>"), std::string::npos);
    EXPECT_EQ(hostile.body.find("\"><b>"), std::string::npos);
}

// openssl on the command line; fails the test when it does not succeed.
void openssl(const std::vector<std::string>& arguments) {
    // Runs the command and takes any exit code but 0 as a failure. The ASSERT leaves only this
    // function, so a caller has to check HasFatalFailure before it uses the files.
    ProgramRun run = runProgram(VELOTRIX_OPENSSL_COMMAND, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// A certificate authority of its own: name.key and name.pem in dir.
void makeAuthority(const fs::path& dir, const std::string& name) {
    // The extensions mark the certificate as an authority that may sign others. The -nodes option
    // leaves the key unencrypted, so that no command stops to ask for a password.
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-days", "1", "-subj", "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign", "-keyout",
             (dir / (name + ".key")).string(), "-out", (dir / (name + ".pem")).string()});
}

TEST_P(ServeTest, ServesHttpsWithTheGivenCertificate) {
    // Only the first authority signs the server's certificate. The second is just as well formed,
    // so a refusal with it can only come from missing trust.
    makeAuthority(m_dir, "trusted");
    makeAuthority(m_dir, "stranger");
    // The client connects by address and checks that the certificate names it, so the address has
    // to stand in this extension and not only in the subject.
    std::ofstream(m_dir / "server.ext") << "subjectAltName=IP:127.0.0.1\n";
    openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
             "/CN=127.0.0.1", "-keyout", (m_dir / "server.key").string(), "-out",
             (m_dir / "server.csr").string()});
    openssl({"x509", "-req", "-in", (m_dir / "server.csr").string(), "-CA",
             (m_dir / "trusted.pem").string(), "-CAkey", (m_dir / "trusted.key").string(),
             "-CAcreateserial", "-days", "1", "-extfile", (m_dir / "server.ext").string(), "-out",
             (m_dir / "server.pem").string()});
    // Catches a failure in any of the openssl calls above, each of which only returned from its
    // own function.
    ASSERT_FALSE(HasFatalFailure());
    ServerProcess& server = serve({"--https-cert", (m_dir / "server.pem").string(), "--https-key",
                                   (m_dir / "server.key").string()});
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(server.value("scheme"), "https");
    // Makes one verified request that trusts just the given authority. When the handshake fails
    // there is no HTTP answer at all, so the status is -1.
    auto tls = [&](const fs::path& authority) {
        httplib::SSLClient client("127.0.0.1", server.port());
        client.set_ca_cert_path(authority.c_str());
        client.enable_server_certificate_verification(true);
        client.set_connection_timeout(std::chrono::seconds(5));
        return toReply(client.Get("/time"));
    };
    Reply trusted = tls(m_dir / "trusted.pem");
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(answerFields(trusted.body).count("SERVERTIME"), 1u) << trusted.body;
    EXPECT_EQ(tls(m_dir / "stranger.pem").status, -1)
        << "a client that does not trust the certificate's authority is refused";
    EXPECT_EQ(Client(server.port()).get("/time").status, -1) << "no plain HTTP on the HTTPS port";
}

// Goes through command lines that must fail and checks the exit code and the form of the message.
// The first server keeps running, because one of the cases needs a port that is taken.
TEST_P(ServeTest, RefusesWhatItCannotServe) {
    ServerProcess& running = serve();
    const std::string busy = "127.0.0.1:" + std::to_string(running.port());
    // The file exists and can be read, so the case that uses it as both certificate and key fails
    // on its content.
    std::ofstream(m_dir / "not-a-certificate.pem") << "nothing";
    const std::string junk = (m_dir / "not-a-certificate.pem").string();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Code 2 stands for a command line that is wrong in itself, such as port 65536, one above the
    // highest, or a certificate without its key. Code 1 stands for a well-formed command that
    // cannot be carried out: a missing file, a taken port, or the name "bank", which the set-up
    // has already added.
    const std::vector<Case> cases = {
        {{"serve"}, 2},
        {{"serve", "--db", m_url, "--master-key", m_keyFile, "--listen", "127.0.0.1"}, 2},
        {{"serve", "--db", m_url, "--master-key", m_keyFile, "--listen", "127.0.0.1:65536"}, 2},
        {{"serve", "--db", m_url, "--master-key", m_keyFile, "--threads", "0"}, 2},
        {{"serve", "--db", m_url, "--master-key", m_keyFile, "--https-cert", junk}, 2},
        {{"serve", "--db", m_url, "--master-key", (m_dir / "missing.key").string()}, 1},
        {{"serve", "--db", m_url, "--master-key", m_keyFile, "--listen", busy}, 1},
        {{"serve", "--db", m_url, "--master-key", m_keyFile, "--https-cert", junk, "--https-key",
          junk},
         1},
        {{"serve", "--db", m_url, "--master-key", m_keyFile, "--customization-dir",
          (m_dir / "missing").string()},
         1},
        {{"serve", "--db", "sqlite:" + (m_dir / "empty.db").string(), "--master-key", m_keyFile},
         1},
        {{"token", "show", "VLX0000000", "--db", m_url}, 1},
        {{"token", "resync", "VLX0000000", "1", "--db", m_url}, 2},
        {{"api-key", "add", "bad name", "--db", m_url}, 2},
        {{"api-key", "add", "bank", "--db", m_url}, 1},
        {{"api-key", "remove", "nobody", "--db", m_url}, 1},
        {{"audit", "--db", m_url, "--since", "yesterday"}, 2},
        {{"frobnicate"}, 2},
    };
    for (const Case& tested : cases) {
        ProgramRun run = tool(tested.arguments);
        std::string shown;
        for (const std::string& word : tested.arguments) {
            shown += word + " ";
        }
        EXPECT_EQ(run.exitCode, tested.exitCode) << shown << run.err;
        // A failed command leaves standard output empty and writes exactly one line to the error
        // output, so a caller never takes an error for a result.
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
    }
    // The first server has survived all the failed attempts, and SIGINT ends it as regularly as
    // SIGTERM does in the other tests.
    EXPECT_EQ(running.stop(SIGINT), 0);
}

// Runs every ServeTest once on each back end; tests that differ between the two ask GetParam().
INSTANTIATE_TEST_SUITE_P(Backends, ServeTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

} // namespace
} // namespace velotrix::test
