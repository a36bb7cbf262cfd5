// IPv4 sockets of the operating system: every socket non-blocking, no SIGPIPE ever raised.
// An address is an IPv4 address in network byte order held in an INT_S32 (its first octet in
// the first byte); a port is in host order; a socket is the system's handle, -1 for none.
// Only TCPIP calls these.
#pragma once

#include "velk_types.h"

// What a send or a receive answers besides a byte count.
const INT_S32 HOST_SOCKET_AGAIN = -1;  // nothing moved now; the socket is still good
const INT_S32 HOST_SOCKET_FAILED = -2; // the connection failed

// The address of a dotted quad or of a name the resolver knows (its first IPv4 address).
// False when nothing resolves, an empty or null name included.
bool host_resolve_ipv4(const char* name, INT_S32& address);
// The address has a name in the resolver (a reverse lookup).
bool host_ipv4_has_name(INT_S32 address);

// A new non-blocking socket: a stream, or a datagram socket that may broadcast. A stream socket
// may reuse a local address. -1 on failure.
INT_S32 host_socket_open(bool datagram);
// Connects a stream socket, waiting at most timeout_ms; false when it is not established then.
bool host_socket_connect(INT_S32 socket, INT_S32 address, INT_U16 port, INT_S32 timeout_ms);
// Settles a socket's options: no lingering for streams (datagrams linger 0), keep-alive for
// streams, and the system's send and receive buffers raised to at least buffer_size bytes.
void host_socket_tune(INT_S32 socket, bool datagram, INT_S32 buffer_size);
// Binds to the port on every local address.
bool host_socket_bind(INT_S32 socket, INT_U16 port);
// Listens with the backlog.
bool host_socket_listen(INT_S32 socket, INT_S32 backlog);
// Takes one waiting connection from a listening socket: the new socket (still blocking), or -1
// when none waits.
INT_S32 host_socket_accept(INT_S32 socket);
// Makes a socket non-blocking.
bool host_socket_non_blocking(INT_S32 socket);
// Shuts down and closes a socket.
void host_socket_close(INT_S32 socket);

// The peer of a connected socket.
bool host_socket_peer(INT_S32 socket, INT_S32& address, INT_U16& port);

// Sends what the system takes at once: the byte count, HOST_SOCKET_AGAIN or HOST_SOCKET_FAILED.
INT_S32 host_socket_send(INT_S32 socket, const void* data, INT_S32 length);
// Receives what has arrived: the byte count, 0 at the end of the connection, HOST_SOCKET_AGAIN
// or HOST_SOCKET_FAILED.
INT_S32 host_socket_receive(INT_S32 socket, void* buffer, INT_S32 size);
// Waits at most ms for the socket to become readable (or writable); true when it did, or when the
// wait itself failed, so that the next call reports.
bool host_socket_wait(INT_S32 socket, bool for_writing, INT_S32 ms);

// One datagram to the address and port; true when the system took it.
bool host_socket_send_to(INT_S32 socket, const void* data, INT_S32 length, INT_S32 address,
                         INT_U16 port);
// One waiting datagram and its sender: the byte count, 0 or less when none waits.
INT_S32 host_socket_receive_from(INT_S32 socket, void* buffer, INT_S32 size, INT_S32& address,
                                 INT_U16& port);
