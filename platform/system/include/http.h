// One blocking HTTP/1.0 GET or form POST, its response body returned as text.
#ifndef HTTP_H
#define HTTP_H

#include <cstddef>

#include "velk_string.h"
#include "velk_types.h"

class DEBUG_STREAM;

// The largest response body a request accepts; a longer one is refused (the result is "").
const INT_S32 HTTP_MAX_RESPONSE = 16 * 1024 * 1024;

// The head of a response holds at most this many bytes; a longer one ends the exchange with "".
const INT_S32 HTTP_MAX_HEAD = 1024;

// Performs the request and returns the body received (a static string that the next call
// overwrites; "" when no request could be made). A null form makes a GET, anything else a
// POST of that text. User and password are sent as Basic authorization when both are given.
// The time-out bounds the whole exchange, connecting and sending included. The string holds
// every byte of the body; body_length, when given, receives their count (a body may hold NULs).
// Redirects are not followed: the body of any response is returned.
VELK_STRING* get_http_request(const char* url, const char* form_data, INT_S16 timeout_ms,
                              const char* user, const char* password,
                              INT_S32* body_length = nullptr);

// What the head of a response says, as far as the request reads it.
struct HTTP_RESPONSE_HEAD
{
    size_t body_start = 0;       // bytes up to and including the blank line that ends the head
    INT_S32 content_length = -1; // -1 when no Content-Length line gives a number
};

// Reads a response head from the bytes received so far: the head ends at the first empty line
// (lines end in CR LF or a bare LF), and Content-Length is a header line whose name, matched
// case-insensitively at the start of the line, is followed by a decimal number. False while
// the head is not complete.
bool parse_http_response_head(const char* bytes, size_t length, HTTP_RESPONSE_HEAD& head);

extern DEBUG_STREAM http_req_trace; // "HTTP Request Trace"

#endif
