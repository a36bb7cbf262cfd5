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

namespace {

void trace(const char* text)
{
    if (http_req_trace.flags)
        http_req_trace.printf("%s", text);
}

void trace(const std::string& text)
{
    trace(text.c_str());
}

INT_S32 elapsed_since(INT_U32 start)
{
    return static_cast<INT_S32>(get_ms_count() - start);
}

// The value of a Content-Length line (the text after the colon): digits between optional
// blanks, -1 for anything else or a number past INT_S32.
INT_S32 read_content_length(const char* value, const char* end)
{
    while (value < end && (*value == ' ' || *value == '\t'))
        value++;
    INT_S64 number = 0;
    const char* digits = value;
    for (; value < end && isdigit(static_cast<unsigned char>(*value)); value++)
    {
        number = number * 10 + (*value - '0');
        if (number > 0x7FFFFFFF)
            return -1;
    }
    if (value == digits)
        return -1;
    while (value < end && (*value == ' ' || *value == '\t'))
        value++;
    return value == end ? static_cast<INT_S32>(number) : -1;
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
        if (value > 65535)
            return false;
    }
    if (value == 0)
        return false;
    port = static_cast<INT_U16>(value);
    return true;
}

} // namespace

bool parse_http_response_head(const char* bytes, size_t length, HTTP_RESPONSE_HEAD& head)
{
    static const char NAME[] = "content-length:";
    const size_t name_length = sizeof(NAME) - 1;
    head = HTTP_RESPONSE_HEAD();
    bool status_line = true;
    for (size_t start = 0; start < length;)
    {
        const char* newline = static_cast<const char*>(memchr(bytes + start, '\n', length - start));
        if (!newline)
            return false;
        const char* line = bytes + start;
        const char* end = newline > line && newline[-1] == '\r' ? newline - 1 : newline;
        start = static_cast<size_t>(newline - bytes) + 1;
        if (end == line)
        {
            head.body_start = start;
            return true;
        }
        if (!status_line && head.content_length < 0 &&
            static_cast<size_t>(end - line) >= name_length &&
            strncasecmp(line, NAME, name_length) == 0)
            head.content_length = read_content_length(line + name_length, end);
        status_line = false;
    }
    return false;
}

namespace {

// Where a request goes: host[:port][/path] of an "http://" URL.
struct HTTP_TARGET
{
    std::string host;
    INT_U16 port = 80;
    std::string path;
};

// The target of the URL; false, with the reason traced, for a URL this client cannot follow.
bool parse_http_url(const char* url, HTTP_TARGET& target)
{
    if (!url)
    {
        trace("URL was null\n");
        return false;
    }
    if (strncmp(url, "http://", 7) != 0)
    {
        trace("URL does not start http://\n");
        return false;
    }
    // The last ":" before the first "/" marks the port.
    std::string rest = url + 7;
    size_t slash = rest.find('/');
    std::string authority = slash == std::string::npos ? rest : rest.substr(0, slash);
    target.path = slash == std::string::npos ? "/" : rest.substr(slash);
    size_t colon = authority.rfind(':');
    target.host = colon == std::string::npos ? authority : authority.substr(0, colon);
    if (colon != std::string::npos && !read_port(authority.c_str() + colon + 1, target.port))
    {
        trace("URL has no valid port\n");
        return false;
    }
    return true;
}

// Sends the request head, then the form (a POST) in a send of its own, so that a large form is
// never copied. False, with the socket closed and the reason traced, when it cannot be sent
// before the time-out that began at start.
bool send_http_request(TCPIP& ip, INT_S16 slot, const HTTP_TARGET& target, const char* form_data,
                       const char* user, const char* password, INT_S16 timeout_ms, INT_U32 start)
{
    std::string request = std::string(form_data ? "POST " : "GET ") + target.path + " HTTP/1.0\r\n";
    request += "Host: " + target.host + "\r\n";
    request += "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
    request += "User-Agent: V.E.L.K. Ltd Browser (compatible; MSIE 5.01; Windows NT 5.0)\r\n";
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
    const size_t form_size = form_data ? strlen(form_data) : 0;
    if (form_size > 0x7FFFFFFF)
    {
        ip.close_stream_socket(slot);
        trace("\nForm too large to send\n");
        return false;
    }
    const INT_S32 form_length = static_cast<INT_S32>(form_size);
    if (form_data)
    {
        std::string form_lines = "Content-Type: application/x-www-form-urlencoded\r\n";
        form_lines += "Content-Length: " + std::to_string(form_size) + "\r\n";
        request += form_lines;
        traced += form_lines;
    }
    request += "\r\n";
    traced += "\r\n";
    if (http_req_trace.flags)
        trace("Sending:\n" + traced + (form_data ? form_data : ""));

    // Each send shares the caller's time-out: a server that reads nothing cannot hold the call.
    bool sent = true;
    const char* pieces[2] = {request.data(), form_data};
    const INT_S32 lengths[2] = {static_cast<INT_S32>(request.size()), form_length};
    for (int i = 0; i < 2 && sent; i++)
    {
        if (lengths[i] <= 0)
            continue;
        INT_S32 send_left = timeout_ms - elapsed_since(start);
        ip.send_timeout_ms = send_left > 0 ? send_left : 1;
        sent = ip.send(slot, pieces[i], lengths[i]) >= 0;
    }
    if (!sent)
    {
        ip.close_stream_socket(slot);
        trace("\nSend failed\n");
        return false;
    }
    return true;
}

// The reply's body: its head read (at most HTTP_MAX_HEAD bytes) and parsed, then the body up to
// its declared length, or else up to the end of the connection or the time-out that began at
// start. Empty for a body past HTTP_MAX_RESPONSE.
std::string read_http_reply(TCPIP& ip, INT_S16 slot, INT_S16 timeout_ms, INT_U32 start)
{
    char head[HTTP_MAX_HEAD];
    INT_S32 held = 0;
    bool head_done = false;
    INT_S32 expected = -1;
    std::string body;
    for (;;)
    {
        INT_S32 left = timeout_ms - elapsed_since(start);
        if (left <= 0)
        {
            trace("\nDid not get all the return data, returning:\n" + body + "\n");
            ip.close_stream_socket(slot);
            break;
        }
        // Sleep on the socket rather than spin; the time-out still bounds the wait.
        ip.wait_for_data(slot, left < 50 ? left : 50);
        char piece[HTTP_MAX_HEAD];
        INT_S32 got = head_done
                          ? ip.receive_unbuffered(slot, piece, HTTP_MAX_HEAD)
                          : (held < HTTP_MAX_HEAD
                                 ? ip.receive_unbuffered(slot, head + held, HTTP_MAX_HEAD - held)
                                 : -2);
        if (got < 0)
        {
            trace("\nConnection closed by server, returning:\n" + body + "\n");
            break;
        }
        if (got == 0)
            continue;
        if (!head_done)
        {
            held += got;
            HTTP_RESPONSE_HEAD parsed;
            if (!parse_http_response_head(head, static_cast<size_t>(held), parsed))
                continue;
            trace(std::string("\nGot:\n") + std::string(head, static_cast<size_t>(held)));
            head_done = true;
            expected = parsed.content_length;
            if (expected < 0)
                trace("\nWARNING: Content-Length was missing in return header\n");
            body.assign(head + parsed.body_start, static_cast<size_t>(held) - parsed.body_start);
            held = 0;
        }
        else
        {
            trace(std::string(piece, static_cast<size_t>(got)));
            body.append(piece, static_cast<size_t>(got));
        }
        if (body.size() > static_cast<size_t>(HTTP_MAX_RESPONSE))
        {
            body.clear();
            trace("\nResponse larger than the accepted size, refused\n");
            ip.close_stream_socket(slot);
            break;
        }
        // Bytes past the declared length belong to no body: the reply ends where its head says.
        if (expected >= 0 && body.size() >= static_cast<size_t>(expected))
        {
            body.resize(static_cast<size_t>(expected));
            ip.close_stream_socket(slot);
            trace("\nFinished http request, returning:\n" + body + "\n");
            break;
        }
    }
    return body;
}

} // namespace

VELK_STRING* get_http_request(const char* url, const char* form_data, INT_S16 timeout_ms,
                              const char* user, const char* password, INT_S32* body_length)
{
    static VELK_STRING result;
    result = "";
    if (body_length)
        *body_length = 0;
    trace("Starting http request\n");
    HTTP_TARGET target;
    if (!parse_http_url(url, target))
        return &result;

    INT_U32 start = get_ms_count();
    char line[512];
    snprintf(line, sizeof(line), "Connecting to host %s:%u\n", target.host.c_str(),
             static_cast<unsigned>(target.port));
    trace(line);
    TCPIP ip(1, 0, 0, 2048);
    ip.connect_timeout_ms = timeout_ms > 0 ? timeout_ms : 1;
    INT_S16 slot = ip.open_stream_socket(target.host.c_str(), target.port);
    if (slot < 0)
    {
        trace("Unable to contact server\n");
        return &result;
    }
    if (!send_http_request(ip, slot, target, form_data, user, password, timeout_ms, start))
        return &result;
    const std::string body = read_http_reply(ip, slot, timeout_ms, start);

    // The whole body, NULs included, with the terminator after it.
    if (!body.empty() && result.reallocate_string(static_cast<INT_S32>(body.size()) + 1))
    {
        memcpy(result.text, body.data(), body.size());
        result.text[body.size()] = 0;
        if (body_length)
            *body_length = static_cast<INT_S32>(body.size());
    }
    return &result;
}
