// One blocking HTTP/1.0 GET or form POST, its response body returned as text.
#ifndef HTTP_H
#define HTTP_H

#include <string>

#include "velk_string.h"
#include "velk_types.h"

class DEBUG_STREAM;

// The largest response body a request accepts; a longer one is refused (the result is "").
const INT_S32 HTTP_MAX_RESPONSE = 16 * 1024 * 1024;

// The reader of a response as it arrives: the head, up to the blank line that ends it, in a
// buffer of HTTP_HEAD_SIZE bytes, its Content-Length, then the body. It never reads past
// what it was given and never holds more than HTTP_MAX_RESPONSE bytes of body.
const INT_S32 HTTP_HEAD_SIZE = 1024;

class HTTP_RESPONSE_READER
{
public:
    enum STATE
    {
        READING,       // more is awaited
        COMPLETE,      // the body reached its Content-Length (anything after it is dropped)
        TOO_LARGE,     // the body passed HTTP_MAX_RESPONSE and was dropped
        HEAD_TOO_LONG  // the head filled its buffer without ending; there is no body
    };

    // The most bytes the next call of take() accepts (the head's free room while it is read).
    INT_S32 get_room() const;
    // Takes bytes received, at most get_room() of them (more are refused as HEAD_TOO_LONG).
    STATE take(const char* data, INT_S32 count);

    bool is_head_done() const { return head_done; }
    // The head as received (valid once it is done), without its blank line.
    const char* get_head() const { return head; }
    // Content-Length, or -1 before the head is done; 0 when the head gave none.
    INT_S32 get_expected() const { return expected; }
    bool has_content_length() const { return content_length_given; }
    const std::string& get_body() const { return body; }

private:
    char head[HTTP_HEAD_SIZE + 1] = {0};
    INT_S32 held = 0;
    bool head_done = false;
    bool content_length_given = false;
    INT_S32 expected = -1;
    std::string body;
};

// Performs the request and returns the body received (a static string that the next call
// overwrites; "" when no request could be made). A null form makes a GET, anything else a
// POST of that text. User and password are sent as Basic authorization when both are given.
// The time-out bounds the whole exchange, connecting included.
VELK_STRING* get_http_request(const char* url, const char* form_data, INT_S16 timeout_ms,
                              const char* user, const char* password);

extern DEBUG_STREAM http_req_trace; // "HTTP Request Trace"

#endif
