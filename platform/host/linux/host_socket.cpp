// IPv4 sockets on BSD sockets: every socket non-blocking, no SIGPIPE ever raised.
#include "host_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Opens, connects, tunes and closes IPv4 sockets, moves data through them and translates between
// names and addresses. Addresses travel as an INT_S32 holding the four bytes in network order,
// while ports are in host order and are swapped on the way in and out. A socket is opened, then
// bound or connected, and data calls return at once; when one reports HOST_SOCKET_AGAIN,
// host_socket_wait is the call that waits. Nothing is kept between calls, so the caller owns each
// descriptor.
bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

sockaddr_in ipv4_target(INT_S32 address, INT_U16 port)
{
    sockaddr_in target;
    memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    memcpy(&target.sin_addr.s_addr, &address, sizeof(address));
    return target;
}

INT_S32 address_of(const sockaddr_in& from)
{
    INT_S32 address;
    memcpy(&address, &from.sin_addr.s_addr, sizeof(address));
    return address;
}

} // namespace

bool host_resolve_ipv4(const char* name, INT_S32& address)
{
    if (!name || !*name)
        return false;
    in_addr found_address;
    // Dotted addresses are parsed directly; other names go to the resolver, which can block. Only
    // its first result is used, and address stays untouched on failure.
    if (inet_pton(AF_INET, name, &found_address) != 1)
    {
        addrinfo hints;
        memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
            return false;
        found_address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    memcpy(&address, &found_address.s_addr, sizeof(address));
    return true;
}

bool host_ipv4_has_name(INT_S32 address)
{
    sockaddr_in sa = ipv4_target(address, 0);
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes the lookup fail when there is no name, instead of succeeding with the
    // address as digits.
    return getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof(sa), host, sizeof(host), nullptr, 0,
                       NI_NAMEREQD) == 0;
}

bool host_socket_non_blocking(INT_S32 socket)
{
    int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

INT_S32 host_socket_open(bool datagram)
{
    int fd = ::socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, datagram ? IPPROTO_UDP : 0);
    if (fd < 0)
        return -1;
    int on = 1;
    bool ok =
        host_socket_non_blocking(fd) &&
        setsockopt(fd, SOL_SOCKET, datagram ? SO_BROADCAST : SO_REUSEADDR, &on, sizeof(on)) == 0;
    if (!ok)
    {
        host_socket_close(fd);
        return -1;
    }
    return fd;
}

bool host_socket_connect(INT_S32 socket, INT_S32 address, INT_U16 port, INT_S32 timeout_ms)
{
    sockaddr_in target = ipv4_target(address, port);
    if (connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0)
        return true;
    // A non-blocking connect normally reports EINPROGRESS, and the handshake goes on in the
    // background.
    if (errno != EINPROGRESS)
        return false;
    pollfd p = {socket, POLLOUT, 0};
    int waited = poll(&p, 1, timeout_ms > 0 ? timeout_ms : 0);
    int error = 0;
    socklen_t len = sizeof(error);
    // POLLOUT is also raised when the attempt fails, so SO_ERROR decides the outcome. After a
    // timeout the socket stays open and is still the caller's to close.
    return waited == 1 && getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

void host_socket_tune(INT_S32 socket, bool datagram, INT_S32 buffer_size)
{
    linger l;
    l.l_onoff = datagram ? 1 : 0;
    l.l_linger = 0;
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    int on = 1;
    if (!datagram)
        setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
    // The buffer size only ever raises the system's socket buffers: a socket window of a few
    // kilobytes would throttle every transfer to a crawl.
    const int options[2] = {SO_SNDBUF, SO_RCVBUF};
    for (int option : options)
    {
        int current = 0;
        socklen_t len = sizeof(current);
        int size = buffer_size;
        // With buffer_size 8192 and a current 212992 nothing changes.
        if (getsockopt(socket, SOL_SOCKET, option, &current, &len) == 0 && current < size)
            setsockopt(socket, SOL_SOCKET, option, &size, sizeof(size));
    }
}

bool host_socket_bind(INT_S32 socket, INT_U16 port)
{
    sockaddr_in target;
    memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_ANY);
    return bind(socket, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0;
}

bool host_socket_listen(INT_S32 socket, INT_S32 backlog)
{
    return listen(socket, backlog) == 0;
}

INT_S32 host_socket_accept(INT_S32 socket)
{
    int fd = accept(socket, nullptr, nullptr);
    // Having no pending connection also gives -1. Linux does not pass O_NONBLOCK on to the
    // accepted socket; setting it takes host_socket_non_blocking.
    return fd < 0 ? -1 : fd;
}

void host_socket_close(INT_S32 socket)
{
    // Shutdown ends the connection even if another descriptor still refers to it; on an
    // unconnected socket its error is ignored.
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

bool host_socket_peer(INT_S32 socket, INT_S32& address, INT_U16& port)
{
    sockaddr_in peer;
    socklen_t len = sizeof(peer);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
        return false;
    address = address_of(peer);
    port = ntohs(peer.sin_port);
    return true;
}

INT_S32 host_socket_send(INT_S32 socket, const void* data, INT_S32 length)
{
    // May send fewer bytes than asked, so the caller continues from the returned count.
    // MSG_NOSIGNAL turns a broken connection into an error instead of SIGPIPE.
    ssize_t n = ::send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n >= 0)
        return static_cast<INT_S32>(n);
    return would_block(errno) ? HOST_SOCKET_AGAIN : HOST_SOCKET_FAILED;
}

INT_S32 host_socket_receive(INT_S32 socket, void* buffer, INT_S32 size)
{
    ssize_t n = recv(socket, buffer, static_cast<size_t>(size), 0);
    // On a stream, 0 means the peer has finished sending, unlike HOST_SOCKET_AGAIN.
    if (n >= 0)
        return static_cast<INT_S32>(n);
    return would_block(errno) ? HOST_SOCKET_AGAIN : HOST_SOCKET_FAILED;
}

bool host_socket_wait(INT_S32 socket, bool for_writing, INT_S32 ms)
{
    pollfd p = {socket, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
    // False means only that the time ran out. A hang-up or poll error also gives true, so the
    // following call must still check its result.
    return poll(&p, 1, ms > 0 ? ms : 0) != 0;
}

bool host_socket_send_to(INT_S32 socket, const void* data, INT_S32 length, INT_S32 address,
                         INT_U16 port)
{
    sockaddr_in target = ipv4_target(address, port);
    return sendto(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                  reinterpret_cast<sockaddr*>(&target), sizeof(target)) > 0;
}

INT_S32 host_socket_receive_from(INT_S32 socket, void* buffer, INT_S32 size, INT_S32& address,
                                 INT_U16& port)
{
    sockaddr_in from;
    socklen_t len = sizeof(from);
    ssize_t n = recvfrom(socket, buffer, static_cast<size_t>(size), 0,
                         reinterpret_cast<sockaddr*>(&from), &len);
    // Nothing waiting, an error and an empty datagram all give 0, leaving address and port
    // unchanged.
    if (n <= 0)
        return 0;
    address = address_of(from);
    port = ntohs(from.sin_port);
    return static_cast<INT_S32>(n);
}
