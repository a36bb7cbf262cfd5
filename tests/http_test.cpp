// The HTTP client against a small server of the test's own on 127.0.0.1.
#include "http.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "debug_stream.h"
#include "loopback.h"
#include "test_switches.h"

namespace {

// Accepts one connection, keeps the request, sends the pieces with a pause between them,
// then closes (unless told to hang on until the client gives up).
struct ONE_SHOT_SERVER
{
    // Listening socket. It stays open until the worker has been joined.
    int fd = -1;
    INT_U16 port = 0;
    // Filled by the worker before it sends the first piece and not changed after that. Nothing
    // locks it, so tests read it only once the client call has returned.
    std::string request;
    std::thread worker;

    ONE_SHOT_SERVER(std::vector<std::string> pieces, bool close_after = true)
    {
        // The socket already listens when the constructor returns, so a client can connect before
        // the worker reaches accept.
        fd = velk_test::loopback_socket(1, port);
        // The pieces are captured by value because the constructor's arguments are gone while the
        // worker still runs.
        worker = std::thread([this, pieces, close_after] {
            int c = accept(fd, nullptr, nullptr);
            if (c < 0)
                return;
            char buffer[4096];
            // Reads the whole request before replying. Closing a connection with unread input can
            // reset it, and the client could then lose the reply.
            for (;;)
            {
                size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos)
                {
                    // The header name and its space are 16 characters, so the number starts there.
                    // A request without the header, such as a GET, counts as having no body.
                    size_t cl = request.find("Content-Length: ");
                    size_t body = cl == std::string::npos ? 0 : std::stoul(request.substr(cl + 16));
                    if (request.size() >= end + 4 + body)
                        break;
                }
                ssize_t n = read(c, buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            for (const auto& p : pieces)
            {
                // MSG_NOSIGNAL turns a send to a client that has already gone into an error.
                // Without it the signal would end the test program.
                if (send(c, p.data(), p.size(), MSG_NOSIGNAL) < 0)
                    break;
                // The pause makes it likely that each piece reaches the client in a read of its
                // own.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Holds the connection until the client closes it, so the client's wait can only be
            // ended by the declared length, a refusal or its time-out.
            if (!close_after)
                while (read(c, buffer, sizeof(buffer)) > 0)
                {
                }
            close(c);
        });
    }
    ~ONE_SHOT_SERVER()
    {
        // Wakes a worker still blocked in accept when no client ever came, as with the refused
        // ports below. Without it join would hang. The descriptor is closed only after the join,
        // while no thread uses it.
        shutdown(fd, SHUT_RDWR);
        worker.join();
        close(fd);
    }
    std::string url(const std::string& path = "")
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

std::string count_lines(const std::string& text, const std::string& prefix, int* count)
{
    *count = 0;
    // Counts matches anywhere in the text, not just at line starts. The number comes back through
    // count, and the text is returned unchanged.
    for (size_t p = text.find(prefix); p != std::string::npos; p = text.find(prefix, p + 1))
        (*count)++;
    return text;
}

// The time-out is real time: these tests run on the real clock.
class Http : public testing::Test
{
protected:
    void SetUp() override { host_use_fake_clock(0); }
    // Tests that run afterwards find the fake clock switched on again.
    void TearDown() override { host_use_fake_clock(1); }
};

} // namespace

TEST_F(Http, GetReturnsTheBodyOnceContentLengthArrives)
{
    // The header has an unusual case and extra spaces, the body comes in two pieces, and the
    // server stays open. Returning within 3 of the 5 seconds shows that the length ended the read.
    ONE_SHOT_SERVER server({"HTTP/1.0 200 OK\r\nContent-length:   5\r\n\r\nabc", "de"}, false);
    auto start = std::chrono::steady_clock::now();
    VELK_STRING* body =
        get_http_request(server.url("/a/b").c_str(), nullptr, 5000, nullptr, nullptr);
    EXPECT_STREQ(body->get_string(), "abcde");
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(3)); // did not wait for close
    // The 22 characters cover the request line and the start of the Host line, so Host comes
    // directly after it.
    EXPECT_EQ(server.request.compare(0, 22, "GET /a/b HTTP/1.0\r\nHos"), 0) << server.request;
    EXPECT_NE(server.request.find("Host: 127.0.0.1\r\n"), std::string::npos);
}

TEST_F(Http, PostCarriesTheFormAndOneAuthorizationLine)
{
    ONE_SHOT_SERVER server({"HTTP/1.0 200 OK\r\n\r\nno length, read to close"});
    // An empty form that is not null still makes a POST, with a length of 0, while null makes a
    // GET. The address has no path, so the request asks for "/".
    VELK_STRING* body = get_http_request(server.url().c_str(), "", 5000, "user", "secret");
    EXPECT_STREQ(body->get_string(), "no length, read to close");
    EXPECT_EQ(server.request.compare(0, 16, "POST / HTTP/1.0\r"), 0);
    EXPECT_NE(server.request.find("Content-Length: 0\r\n"), std::string::npos);
    int auth = 0;
    count_lines(server.request, "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n", &auth);
    EXPECT_EQ(auth, 1);

    // A user name without a password sends no Authorization line at all.
    ONE_SHOT_SERVER half({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    get_http_request(half.url().c_str(), nullptr, 5000, "user", nullptr);
    count_lines(half.request, "Authorization", &auth);
    EXPECT_EQ(auth, 0);
}

TEST_F(Http, TheTraceNeverShowsThePassword)
{
    ONE_SHOT_SERVER server({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    // The trace flags are shared by the program, so they are saved here and put back after the
    // call.
    INT_U16 old_flags = http_req_trace.flags;
    http_req_trace.flags = 0x0001; // to the console
    testing::internal::CaptureStdout();
    get_http_request(server.url().c_str(), nullptr, 5000, "user", "hunter2");
    std::string out = testing::internal::GetCapturedStdout();
    http_req_trace.flags = old_flags;
    // Finding the header name shows that the trace was really captured, which gives the two checks
    // after it their meaning. The encoded form must be missing too, because base64 is easily
    // turned back into the password.
    EXPECT_NE(out.find("Authorization: Basic"), std::string::npos);
    EXPECT_EQ(out.find("hunter2"), std::string::npos);
    EXPECT_EQ(out.find("dXNlcjpodW50ZXIy"), std::string::npos);
}

TEST_F(Http, RefusedUrlsDeadServersAndSilentServersEndQuickly)
{
    // The scheme must be in lower case. A refused address gives an empty string object, not null,
    // so the result can be read directly.
    EXPECT_STREQ(
        get_http_request("HTTP://127.0.0.1/", nullptr, 1000, nullptr, nullptr)->get_string(), "");
    EXPECT_STREQ(get_http_request(nullptr, nullptr, 1000, nullptr, nullptr)->get_string(), "");

    INT_U16 dead_port = 0;
    // Opening and closing a socket yields a port number that was just free, so connecting to it
    // should be refused at once.
    close(velk_test::loopback_socket(-1, dead_port)); // nothing listens there now
    std::string dead = "http://127.0.0.1:" + std::to_string(dead_port) + "/";
    EXPECT_STREQ(get_http_request(dead.c_str(), nullptr, 1000, nullptr, nullptr)->get_string(), "");

    // A port that is not a plain number from 1 to 65535 is refused, not wrapped onto another
    // port (65536 more than a listening one would otherwise reach it).
    ONE_SHOT_SERVER listening({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"});
    // If the listening port were 40000, the first entry would be 105536, which cut to 16 bits is
    // 40000 again. A wrapped port would therefore fetch "hi" and fail the test.
    for (const std::string& port : {std::to_string(listening.port + 65536), std::string("0"),
                                    std::string(""), std::string("80x"), std::string("-1")})
    {
        std::string url = "http://127.0.0.1:" + port + "/";
        EXPECT_STREQ(get_http_request(url.c_str(), nullptr, 300, nullptr, nullptr)->get_string(),
                     "")
            << port;
    }

    ONE_SHOT_SERVER silent({}, false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_STREQ(
        get_http_request(silent.url().c_str(), nullptr, 300, nullptr, nullptr)->get_string(), "");
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the call really waited for its 300 ms, with some slack for
    // timing. The upper bound shows that it then stopped.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}

TEST_F(Http, OversizedRepliesAreRefused)
{
    std::string huge(HTTP_MAX_RESPONSE + 4096, 'z');
    ONE_SHOT_SERVER server({"HTTP/1.0 200 OK\r\n\r\n", huge});
    // The long time-out keeps a slow transfer from ending early, which would give the same empty
    // result as the size limit.
    VELK_STRING* body = get_http_request(server.url().c_str(), nullptr, 20000, nullptr, nullptr);
    EXPECT_EQ(body->length(), 0);
}

// Response heads as servers send them. The server keeps the connection open after its pieces,
// so a body returned before the time-out was ended by its Content-Length; bytes past that length
// are no part of the body.
TEST_F(Http, HeadersAreReadLineByLine)
{
    // The padding alone is as long as the limit, so the whole head exceeds it. The reply is
    // refused although its length and body are valid.
    const std::string big_head =
        "HTTP/1.0 200 OK\r\nX-Padding: " + std::string(HTTP_MAX_HEAD, 'p') +
        "\r\nContent-Length: 2\r\n\r\nok";
    // Bodies are std::string so that a zero byte can be part of them. With a length of 3 and the
    // reads "ab" and "cdef", the expected body is "abc".
    const struct
    {
        const char* label;
        std::vector<std::string> pieces;
        std::string body;
    } cases[] = {
        {"a longer name ending in Content-Length comes first",
         {"HTTP/1.0 200 OK\r\nX-Original-Content-Length: 2\r\nContent-Length: 7\r\n\r\nabcdefg"},
         "abcdefg"},
        {"the name inside another header's value",
         {"HTTP/1.0 200 OK\r\nX-Note: see Content-Length: 1\r\ncontent-LENGTH:4\r\n\r\ndata"},
         "data"},
        {"bare LF line ends", {"HTTP/1.0 200 OK\nContent-Length: 5\n\nhello"}, "hello"},
        {"a bare LF blank line after CR LF lines",
         {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\nxyz"},
         "xyz"},
        {"a zero byte in the body",
         {"HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nab" + std::string(1, '\0') + "cdef"},
         std::string("ab\0cdef", 7)},
        {"the head split between pieces",
         {"HTTP/1.0 200 OK\r\nContent-Le", "ngth: 3\r\n\r", "\nxy", "z"},
         "xyz"},
        {"a head beyond the limit", {big_head}, ""},
        {"more bytes than declared in one read",
         {"HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\nhello world!XXXX"},
         "hello world!"},
        {"more bytes than declared in a later read",
         {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nab", "cdef"},
         "abc"},
        {"a declared length of zero", {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nextra"}, ""},
    };
    for (const auto& c : cases)
    {
        ONE_SHOT_SERVER server(c.pieces, false);
        auto start = std::chrono::steady_clock::now();
        // Starts at -1, so a call that does not fill it in fails even where the expected body is
        // empty.
        INT_S32 length = -1;
        VELK_STRING* body =
            get_http_request(server.url().c_str(), nullptr, 3000, nullptr, nullptr, &length);
        // This stops the test on a wrong length, because the next check reads that many bytes from
        // the body.
        ASSERT_EQ(length, static_cast<INT_S32>(c.body.size())) << c.label;
        EXPECT_EQ(std::string(body->get_string(), static_cast<size_t>(length)), c.body) << c.label;
        // Below the 3000 ms time-out, so a body that came back only because time ran out fails
        // here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500))
            << c.label;
    }
}

// A server that accepts and never reads: a 32 MB form cannot be sent, and the call still ends
// within its time-out.
TEST_F(Http, AServerThatNeverReadsCannotHoldTheCall)
{
    INT_U16 port = 0;
    int listener = velk_test::loopback_socket(1, port);
    std::promise<void> done;
    std::thread holder([listener, finished = done.get_future()] {
        int c = accept(listener, nullptr, nullptr);
        // Keeps the connection open and unread until the call is over. The 20 seconds only limit
        // how long the thread can live.
        finished.wait_for(std::chrono::seconds(20));
        if (c >= 0)
            close(c);
    });
    // Far more than the socket buffers are expected to take, so sending stalls and the time-out
    // has to cover the sending as well as the wait for a reply.
    std::string form(32 * 1024 * 1024, 'f');
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    auto start = std::chrono::steady_clock::now();
    EXPECT_STREQ(get_http_request(url.c_str(), form.c_str(), 1000, nullptr, nullptr)->get_string(),
                 "");
    auto took = std::chrono::steady_clock::now() - start;
    // The holder is released before the join, which would otherwise wait out its 20 seconds. The
    // time was taken earlier, so this is not counted.
    done.set_value();
    holder.join();
    close(listener);
    EXPECT_LT(took, std::chrono::milliseconds(3000));
}
