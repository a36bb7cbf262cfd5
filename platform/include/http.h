// One blocking HTTP/1.0 GET or form POST, its response body returned as text.
#ifndef HTTP_H
#define HTTP_H

#include "velk_string.h"
#include "velk_types.h"

class DEBUG_STREAM;

// The largest response body a request accepts; a longer one is refused (the result is "").
const INT_S32 HTTP_MAX_RESPONSE = 16 * 1024 * 1024;

// Performs the request and returns the body received (a static string that the next call
// overwrites; "" when no request could be made). A null form makes a GET, anything else a
// POST of that text. User and password are sent as Basic authorization when both are given.
// The time-out bounds the whole exchange, connecting included.
VELK_STRING* get_http_request(const char* url, const char* form_data, INT_S16 timeout_ms,
                              const char* user, const char* password);

extern DEBUG_STREAM http_req_trace; // "HTTP Request Trace"

#endif
