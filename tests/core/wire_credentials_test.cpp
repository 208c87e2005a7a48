// Credentials reach the panel byte for byte, in the query of panel requests and catch-up addresses
// and in the path of stream addresses, whatever characters they hold.
#include "core/errors.h"
#include "services/http.h"
#include "services/xtream_api.h"
#include "support/await.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs local HTTP servers in place of a panel to check how XtreamApi sends credentials and reports
// refused logins. StrictPanel takes the raw request target, splits it into query pairs or path
// segments, and only then decodes and compares them with the expected account. The first test sets
// an account, logs in and fetches each kind of stream address. The second serves fixed login
// answers and compares the resulting error texts.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes %XX the way a panel's web server does; in a query "+" stands for a space.
std::string decoded(const std::string& text, bool query) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hexadecimal, otherwise the percent sign is copied as it
        // is. Decoding happens once: "%2541" becomes "%41" and not "A", because the index skips
        // the two digits just used.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else if (query && text[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Splits at "&" and at the first "=" before decoding, so encoded separators stay inside their
// value: "password=a%26b%3Dc" gives "a&b=c". A repeated key keeps its first value, since emplace
// does not overwrite.
std::map<std::string, std::string> queryOf(const std::string& target) {
    std::map<std::string, std::string> params;
    const auto question = target.find('?');
    if (question == std::string::npos)
        return params;
    std::string rest = target.substr(question + 1);
    size_t start = 0;
    // After the last pair start becomes rest.size() + 1, which ends the loop. For "a=1", end is 3
    // and start becomes 4.
    while (start <= rest.size()) {
        size_t end = rest.find('&', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string pair = rest.substr(start, end - start);
        const auto eq = pair.find('=');
        if (eq != std::string::npos)
            params.emplace(decoded(pair.substr(0, eq), true), decoded(pair.substr(eq + 1), true));
        start = end + 1;
    }
    return params;
}

// Splits at "/" before decoding, so a password sent as "sl%2Fash" remains one segment.
// "/live/u/p/7.ts" gives four segments.
std::vector<std::string> pathSegments(const std::string& target) {
    std::vector<std::string> segments;
    // Without a "?" find returns npos, and substr then takes the whole target.
    const std::string path = target.substr(0, target.find('?'));
    // Skips the leading slash, which would otherwise produce an empty first segment.
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // In a path "+" is an ordinary character, so it must not turn into a space here.
        segments.push_back(decoded(path.substr(start, end - start), false));
        start = end + 1;
    }
    return segments;
}

// A panel that knows one account and compares what arrives with it byte for byte.
class StrictPanel {
public:
    StrictPanel() {
        // Answers before httplib routes the request, so one function sees every target in its raw,
        // still encoded form.
        _server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            answer(req.target, res);
            return httplib::Server::HandlerResponse::Handled;
        });
        // Binding comes before the thread starts, so the port is known as soon as the constructor
        // returns.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~StrictPanel() {
        // Stopping makes the listening call return. The join must follow before the members go
        // away, because destroying a joinable std::thread ends the program.
        _server.stop();
        _thread.join();
    }
    void expect(std::string username, std::string password) {
        // Requests are answered on the server's threads while the test changes the account, so
        // both sides take the lock.
        const std::lock_guard lock(_mutex);
        _username = std::move(username);
        _password = std::move(password);
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    void answer(const std::string& target, httplib::Response& res) {
        const std::lock_guard lock(_mutex);
        const auto query = queryOf(target);
        const auto segments = pathSegments(target);
        const auto param = [&](const char* key) {
            const auto it = query.find(key);
            // A missing parameter gets a marker that matches none of the test accounts, so it is
            // not mistaken for an empty value.
            return it == query.end() ? std::string("\x01missing") : it->second;
        };
        bool known = false;
        if (segments.size() == 1 && segments[0] == "player_api.php")
            known = param("username") == _username && param("password") == _password;
        else if (segments.size() == 2 && segments[0] == "streaming" && segments[1] == "timeshift.php")
            known =
                param("username") == _username && param("password") == _password && param("stream") == "7";
        else if (segments.size() == 4 &&
                 (segments[0] == "live" || segments[0] == "movie" || segments[0] == "series"))
            known = segments[1] == _username && segments[2] == _password && segments[3] == "7.ts";
        // A refused login is still an HTTP 200 with auth 0 in its body, whereas a refused stream
        // gets status 403.
        if (segments.size() == 1 && segments[0] == "player_api.php") {
            res.set_content(known ? R"({"user_info":{"status":"Active","auth":1}})"
                                  : R"({"user_info":{"auth":0}})",
                            "application/json");
            return;
        }
        res.status = known ? 200 : 403;
        res.set_content("stream", "video/mp2t");
    }

    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::string _username, _password;
};

} // namespace

TEST(Credentials, ReachThePanelByteForByteInQueryAndPath) {
    StrictPanel panel;
    HttpClient http;
    // Most entries hold characters with a meaning in an address: "&" and "=" divide a query, "#"
    // starts a fragment, "?" starts a query and "/" divides a path. "%41" would turn into "A" if
    // it were sent unencoded.
    const std::pair<std::string, std::string> accounts[] = {
        {"viewer", "a&b=c"},
        {"viewer", "p#ss"},
        {"viewer", "%41"},
        {"viewer", "a+b"},
        {"viewer", " spaced out "},
        {"viewer", "what?x"},
        {"viewer", "sl/ash"},
        {"viewer", "caf\xC3\xA9"},         // é
        {"viewer", "\xF0\x9F\x94\x91key"}, // an emoji
        {"us&er=1 #/?", "plain"},          // the username gets the same care
    };
    for (const auto& [username, password] : accounts) {
        SCOPED_TRACE("username [" + username + "] password [" + password + "]");
        panel.expect(username, password);
        // The base address ends in a slash on purpose: joining it carelessly would give
        // "//live/...", whose extra empty segment makes five instead of four, and the panel would
        // refuse it.
        auto api =
            std::make_shared<XtreamApi>(XtreamServer("Panel", panel.baseUrl() + "/", username, password));
        api->setTimeLimits(10s, 10s);
        try {
            EXPECT_EQ(await(api->login()).userInfo.status(), "Active");
        } catch (const std::exception& e) {
            // A failed login is recorded without leaving the loop, so the stream addresses of the
            // same account are still checked.
            ADD_FAILURE() << "login: " << errorText(e);
        }
        const std::string streams[] = {
            api->liveUrl(7, "ts"),
            api->vodUrl(7, "ts"),
            api->seriesUrl(7, "ts"),
            api->catchupUrl(7, QDateTime(QDate(2024, 3, 9), QTime(7, 5)), 45),
        };
        // The address passes through QString and the HTTP client, so its encoding has to survive
        // that step as well.
        for (const std::string& url : streams)
            EXPECT_EQ(await(http.get(QString::fromStdString(url), 10s)).status, 200) << url;
    }
}

TEST(Credentials, RefusedLoginsSayWhy) {
    httplib::Server server;
    std::string body;
    server.Get("/player_api.php", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&server] { server.listen_after_bind(); });
    // With auth 0, a status such as "Expired" is reported in preference to a wrong password, while
    // "Active" or no status means wrong credentials. The text "0" counts like the number, and a
    // missing auth is accepted when the status is "Active".
    const std::pair<std::string, std::string> cases[] = {
        {R"({"user_info":{"auth":0}})", "Exception: Wrong username or password"},
        {R"({"user_info":{"auth":"0","status":"Active"}})", "Exception: Wrong username or password"},
        {R"({"user_info":{"auth":0,"status":"Expired"}})",
         "Exception: Account is not active (status: Expired)"},
        {R"({"user_info":{"auth":1,"status":"Disabled"}})",
         "Exception: Account is not active (status: Disabled)"},
        {R"({})", "Exception: Account is not active (status: )"},
        {R"({"user_info":{"auth":1,"status":"Active"}})", ""},
        {R"({"user_info":{"status":"Active"}})", ""},
    };
    for (const auto& [answer, expected] : cases) {
        // The handler reads this string by reference. Changing it here works because the previous
        // login has been awaited to its end.
        body = answer;
        auto api = std::make_shared<XtreamApi>(
            XtreamServer("Panel", "http://127.0.0.1:" + std::to_string(port), "viewer", "pw"));
        // Stays empty when the login succeeds, which is what the rows with an empty expected text
        // compare against.
        std::string failure;
        try {
            await(api->login());
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
        EXPECT_EQ(failure, expected) << answer;
    }
    server.stop();
    thread.join();
}
