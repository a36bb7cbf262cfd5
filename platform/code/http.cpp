// The HTTP/1.0 client. Requests are traced to "HTTP Request Trace" with the credentials
// masked; the body is bounded and the whole exchange ends within the caller's time-out.
#include "http.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debug_stream.h"
#include "os_services.h"
#include "tcpip.h"

// Fetches one http URL by GET or POST over a socket of its own and hands back the body as a
// string. get_http_request splits the URL, connects, sends the request in one block and then feeds
// each received piece to an HTTP_RESPONSE_READER. The reader's take gathers the head up to its
// blank line, then the body, and the state it returns tells the loop whether to go on. A failure
// before the response gives an empty string; a closed connection or a time-out gives the body
// received so far.
DEBUG_STREAM http_req_trace("HTTP Request Trace", 0, 1);

namespace {

void trace(const char* text)
{
    if (http_req_trace.flags)
        http_req_trace.printf("%s", text);
}

void trace(const std::string& text) { trace(text.c_str()); }

// The unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
// it gives 32.
INT_S32 elapsed_since(INT_U32 start) { return static_cast<INT_S32>(get_ms_count() - start); }

const char* find_nocase(const char* haystack, const char* needle)
{
    size_t n = strlen(needle);
    for (const char* p = haystack; *p; p++)
        if (strncasecmp(p, needle, n) == 0)
            return p;
    return nullptr;
}

// A port number of 1 to 65535 written in decimal digits only; anything else would reach
// another port than the one written.
bool read_port(const char* text, INT_U16& port)
{
    INT_U32 value = 0;
    if (!isdigit(static_cast<unsigned char>(*text)))
        return false;
    for (; *text; text++)
    {
        if (!isdigit(static_cast<unsigned char>(*text)))
            return false;
        value = value * 10 + static_cast<INT_U32>(*text - '0');
        // Checking after each digit keeps value far from overflow, as at most 65535 * 10 + 9 is
        // ever computed. "70000" is refused at its fifth digit, "0080" gives 80, and an empty text
        // has already failed above.
        if (value > 65535)
            return false;
    }
    if (value == 0)
        return false;
    port = static_cast<INT_U16>(value);
    return true;
}

} // namespace

// The most bytes the next take can accept. Callers limit each receive to it, so a piece never
// overruns the head buffer; once the head is done, pieces go to the body and the full size is free
// again.
INT_S32 HTTP_RESPONSE_READER::get_room() const
{
    return head_done ? HTTP_HEAD_SIZE : HTTP_HEAD_SIZE - held;
}

HTTP_RESPONSE_READER::STATE HTTP_RESPONSE_READER::take(const char* data, INT_S32 count)
{
    if (count < 0)
        count = 0;
    if (head_done)
        body.append(data, static_cast<size_t>(count));
    else
    {
        if (count > HTTP_HEAD_SIZE - held)
            return HEAD_TOO_LONG;
        memcpy(head + held, data, static_cast<size_t>(count));
        held += count;
        // held can equal HTTP_HEAD_SIZE here, so head needs one byte beyond that size for the
        // terminator.
        head[held] = 0;
        // The whole head is searched each time because the blank line may be split between two
        // pieces. memmem goes by length, so a NUL in the head does not end the search.
        char* blank = static_cast<char*>(memmem(head, static_cast<size_t>(held), "\r\n\r\n", 4));
        if (!blank)
            return held < HTTP_HEAD_SIZE ? READING : HEAD_TOO_LONG;
        head_done = true;
        *blank = 0;
        // The head may hold NUL bytes: the field is looked for in its text up to the first.
        const char* length_field = find_nocase(head, "Content-Length:");
        // Zero stands for an unknown length, and a length of 0 or below ends up the same. COMPLETE
        // is then never returned, and the exchange ends by a close or the time-out.
        expected = 0;
        if (length_field)
        {
            content_length_given = true;
            const char* p = length_field + strlen("Content-Length:");
            while (isspace(static_cast<unsigned char>(*p)))
                p++;
            long value = strtol(p, nullptr, 10);
            // A length above the limit is cut to HTTP_MAX_RESPONSE + 1. The body can't reach that
            // as COMPLETE, because the size check below answers TOO_LARGE first.
            expected = value < 0 ? 0 : (value > HTTP_MAX_RESPONSE ? HTTP_MAX_RESPONSE + 1 : static_cast<INT_S32>(value));
        }
        // The piece that ended the head may already hold body bytes. With 100 bytes held and the
        // blank line at 60, the body starts with the 36 bytes from 64 on.
        body.assign(blank + 4, static_cast<size_t>(head + held - (blank + 4)));
    }
    if (body.size() > static_cast<size_t>(HTTP_MAX_RESPONSE))
    {
        body.clear();
        body.shrink_to_fit();
        return TOO_LARGE;
    }
    if (expected >= 1 && body.size() >= static_cast<size_t>(expected))
    {
        // Bytes after the announced length are no part of the body, however they arrived.
        body.resize(static_cast<size_t>(expected));
        return COMPLETE;
    }
    return READING;
}

VELK_STRING* get_http_request(const char* url, const char* form_data, INT_S16 timeout_ms,
                              const char* user, const char* password)
{
    // Every call returns this same object, never null, and overwrites it. Callers must not delete
    // it, and must copy the text if they need it after the next request.
    static VELK_STRING result;
    result = "";
    trace("Starting http request\n");
    if (!url)
    {
        trace("URL was null\n");
        return &result;
    }
    if (strncmp(url, "http://", 7) != 0)
    {
        trace("URL does not start http://\n");
        return &result;
    }

    // host[:port][/path]; the last ":" before the first "/" marks the port.
    std::string rest = url + 7;
    // For "host:8080/a:b" the cut at the first slash gives "host:8080" and "/a:b", so the colon in
    // the path is not taken for a port mark.
    size_t slash = rest.find('/');
    std::string authority = slash == std::string::npos ? rest : rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    size_t colon = authority.rfind(':');
    std::string host = colon == std::string::npos ? authority : authority.substr(0, colon);
    INT_U16 port = 80;
    if (colon != std::string::npos && !read_port(authority.c_str() + colon + 1, port))
    {
        trace("URL has no valid port\n");
        return &result;
    }

    INT_U32 start = get_ms_count();
    char line[512];
    snprintf(line, sizeof(line), "Connecting to host %s:%u\n", host.c_str(),
             static_cast<unsigned>(port));
    trace(line);
    TCPIP ip(1, 0, 0, 2048);
    // Connecting uses up the same allowance, as start was taken before it. A time-out of zero or
    // less still allows 1 ms here, and then the first check in the loop ends the exchange.
    ip.connect_timeout_ms = timeout_ms > 0 ? timeout_ms : 1;
    INT_S16 slot = ip.open_stream_socket(host.c_str(), port);
    if (slot < 0)
    {
        trace("Unable to contact server\n");
        return &result;
    }

    std::string request = std::string(form_data ? "POST " : "GET ") + path + " HTTP/1.0\r\n";
    request += "Host: " + host + "\r\n";
    request += "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
    request += "User-Agent: V.E.L.K. Ltd Browser (compatible; MSIE 5.01; Windows NT 5.0)\r\n";
    // From here the request is built twice, once for the socket and once for the trace. Anything
    // secret added to request needs a masked counterpart in traced.
    std::string traced = request;
    if (user && password)
    {
        std::string credentials = std::string(user) + ":" + password;
        VELK_STRING encoded;
        encoded.set_base64(reinterpret_cast<const INT_U8*>(credentials.data()),
                           static_cast<INT_S32>(credentials.size()));
        request += std::string("Authorization: Basic ") + encoded.get_string() + "\r\n";
        traced += "Authorization: Basic (hidden)\r\n"; // credentials never reach a log
    }
    std::string tail;
    // The pointer alone decides between GET and POST: an empty form is still posted, with a
    // Content-Length of 0.
    if (form_data)
    {
        tail += "Content-Type: application/x-www-form-urlencoded\r\n";
        tail += "Content-Length: " + std::to_string(strlen(form_data)) + "\r\n";
    }
    tail += "\r\n";
    if (form_data)
        tail += form_data;
    request += tail;
    traced += tail;

    trace("Sending:\n" + traced);
    if (ip.send(slot, request.data(), static_cast<INT_S32>(request.size())) < 0)
    {
        ip.close_stream_socket(slot);
        trace("\nSend failed\n");
        return &result;
    }

    HTTP_RESPONSE_READER reader;
    for (;;)
    {
        INT_S32 left = timeout_ms - elapsed_since(start);
        if (left <= 0)
        {
            trace("\nDid not get all the return data, returning:\n" + reader.get_body() + "\n");
            ip.close_stream_socket(slot);
            break;
        }
        // Sleep on the socket rather than spin; the time-out still bounds the wait.
        ip.wait_for_data(slot, left < 50 ? left : 50);
        char piece[HTTP_HEAD_SIZE];
        INT_S32 got = ip.receive_unbuffered(slot, piece, reader.get_room());
        if (got < 0)
        {
            trace("\nConnection closed by server, returning:\n" + reader.get_body() + "\n");
            break;
        }
        // Nothing has arrived yet; going round again rechecks the time left before the next wait.
        if (got == 0)
            continue;
        // Noted before take, which may finish the head. The piece that does so is traced as head
        // and body, and later pieces are traced raw, so no bytes appear twice.
        const bool head_was_done = reader.is_head_done();
        HTTP_RESPONSE_READER::STATE state = reader.take(piece, got);
        if (head_was_done)
            trace(std::string(piece, static_cast<size_t>(got)));
        else if (reader.is_head_done())
        {
            trace(std::string("\nGot:\n") + reader.get_head() + "\r\n\r\n" + reader.get_body());
            if (!reader.has_content_length())
                trace("\nWARNING: Content-Length was missing in return header\n");
        }
        if (state == HTTP_RESPONSE_READER::HEAD_TOO_LONG)
        {
            trace("\nResponse head too long, returning nothing\n");
            ip.close_stream_socket(slot);
            break;
        }
        if (state == HTTP_RESPONSE_READER::TOO_LARGE)
        {
            trace("\nResponse larger than the accepted size, refused\n");
            ip.close_stream_socket(slot);
            break;
        }
        if (state == HTTP_RESPONSE_READER::COMPLETE)
        {
            ip.close_stream_socket(slot);
            trace("\nFinished http request, returning:\n" + reader.get_body() + "\n");
            break;
        }
    }
    const std::string& body = reader.get_body();
    result = body.c_str();
    return &result;
}
