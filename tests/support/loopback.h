// Loopback sockets of a test's own, for the network tests: a listener on an ephemeral port of
// 127.0.0.1 and the port number it was given.
#ifndef VELK_TEST_LOOPBACK_H
#define VELK_TEST_LOOPBACK_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "velk_types.h"

namespace velk_test {

// A TCP socket bound to an ephemeral loopback port, listening with the backlog unless it is
// negative (then only bound, to learn a port that nothing will listen on once it is closed).
// Returns the socket and sets port; the caller closes it.
inline int loopback_socket(int backlog, INT_U16& port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    if (backlog >= 0)
        listen(fd, backlog);
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace velk_test

#endif
