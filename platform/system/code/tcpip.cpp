// The socket layer: connection slots, their receive buffers and send queues, listening and UDP
// ports, over the host's non-blocking sockets.
#include "tcpip.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host_input.h"
#include "host_socket.h"
#include "input.h"
#include "os_services.h"
#include "velk_error.h"

// Runs TCP connections and UDP ports over host sockets, by polling from the caller's loop. A
// stream slot with socket -1 is free; connecting out or accepting a caller fills it, and its index
// is then the handle for sending and receiving. Listening and UDP ports sit in tables of their
// own, where an entry without a socket array is free. Outgoing bytes go at once, or wait in a
// slot's queue until monitor_queued_sending passes them on. Transfers that succeed set
// events_something_done. A hard send or receive error closes the slot's socket, so later calls on
// it are refused.
INT_S16 TCPIP::ip_count = 0;
INT_U8 TCPIP::ip_open = 0;

// Table sizes are fixed here for the object's lifetime; nothing grows later, so a full table makes
// an open fail or an incoming connection be turned away.
TCPIP::TCPIP(INT_U16 stream_slots, INT_U16 listen_ports, INT_U16 udp_ports, INT_U16 buffer_sz)
    : layer(nullptr), buffer_size(buffer_sz)
{
    if (buffer_sz == 0)
        display_error(ERROR_TCPIP_BUFFER_SIZE);
    // The nothrow form gives null on failure, so running out of memory reaches display_error
    // instead of raising an exception.
    layer = new (std::nothrow) LAYER;
    if (!layer)
        display_error(ERROR_TCPIP_MEMORY);
    layer->listen_count = static_cast<INT_S16>(listen_ports);
    layer->udp_count = static_cast<INT_S16>(udp_ports);
    layer->slot_count = static_cast<INT_S16>(stream_slots);
    // A count of 0 still allocates one element, but the stored count stays 0, so no loop over the
    // table reaches it.
    layer->listen_ports = new (std::nothrow) PORT_ENTRY[listen_ports ? listen_ports : 1];
    layer->udp_ports = new (std::nothrow) PORT_ENTRY[udp_ports ? udp_ports : 1];
    layer->slots = new (std::nothrow) STREAM_SLOT[stream_slots ? stream_slots : 1];
    if (!layer->listen_ports || !layer->udp_ports || !layer->slots)
        display_error(ERROR_TCPIP_MEMORY);
    for (INT_S16 i = 0; i < layer->slot_count; i++)
    {
        // Each slot gets buffer_size bytes in which receive gathers a block, which is why receive
        // never waits for more than buffer_size.
        layer->slots[i].buffer = new (std::nothrow) INT_U8[buffer_size];
        if (!layer->slots[i].buffer)
            display_error(ERROR_TCPIP_MEMORY);
    }
    ip_count++;
}

TCPIP::~TCPIP()
{
    // Sockets must close before the tables go, because the close calls walk those tables. This
    // first call also frees the send queues, which come from realloc and need free, while the
    // receive buffers below come from new[] and need delete[].
    close_stream_socket(-1);
    close_stream_listen_sockets(0);
    close_udp_sockets(0);
    for (INT_S16 i = 0; i < layer->slot_count; i++)
        delete[] layer->slots[i].buffer;
    delete[] layer->slots;
    delete[] layer->listen_ports;
    delete[] layer->udp_ports;
    delete layer;
    // ip_count is shared by all instances, so ip_open is cleared only when the last one is
    // destroyed.
    if (--ip_count <= 0)
    {
        ip_count = 0;
        ip_open = 0;
    }
}

// ---- names and addresses ----

const char* TCPIP::get_host_name()
{
    static char name[100];
    host_get_host_name(name, sizeof(name));
    return name;
}

const char* TCPIP::get_host_addr(const char* name)
{
    static char text[100];
    text[0] = 0;
    INT_S32 address;
    // The text is copied out of ip_to_str's static buffer, so a later ip_to_str call does not
    // change this result. A name that does not resolve gives an empty string.
    if (host_resolve_ipv4(name, address))
        snprintf(text, sizeof(text), "%s", ip_to_str(address));
    return text;
}

const char* TCPIP::ip_to_str(INT_S32 address)
{
    static char text[32];
    const INT_U8* b = reinterpret_cast<const INT_U8*>(&address);
    snprintf(text, sizeof(text), "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

INT_S32 TCPIP::str_to_ip(const char* text)
{
    INT_S32 address;
    return host_resolve_ipv4(text, address) ? address : 0;
}

INT_U8 TCPIP::is_host_avalible(const char* name)
{
    INT_S32 address;
    // Both directions must work: the name has to resolve, and the address found must have a name.
    // The left test runs first because address is only usable once it succeeds.
    return host_resolve_ipv4(name, address) && host_ipv4_has_name(address);
}

INT_U8 TCPIP::open_ip_layer()
{
    ip_open = 1;
    return 1;
}

// Takes a pointer so that it can store -1 afterwards, which frees the slot and makes a second
// close harmless. It knows nothing of the queue or the gathered bytes; close_stream_socket clears
// those.
void TCPIP::close_socket(INT_S32* socket)
{
    if (!socket || *socket == -1)
        return;
    host_socket_close(*socket);
    *socket = -1;
}

// ---- opening ----

INT_U8 TCPIP::open_socket(INT_S32* socket_out, SOCKET_TYPE type, const char* address, INT_U16 port)
{
    ip_open = 1;
    *socket_out = -1;
    INT_S32 ip = 0;
    // Only an outgoing connection has a remote address; listening and UDP callers pass null, which
    // must not reach str_to_ip.
    if (type == STREAM_SOCKET)
    {
        ip = str_to_ip(address);
        if (ip == 0)
            return 0;
    }
    const bool datagram = type == UDP_SOCKET;
    INT_S32 s = host_socket_open(datagram);
    if (s == -1)
        return 0;
    // Connect with a bound wait, so that an unreachable host cannot stall the caller.
    bool ok = type != STREAM_SOCKET || host_socket_connect(s, ip, port, connect_timeout_ms);
    if (ok)
        host_socket_tune(s, datagram, buffer_size);
    if (ok && type != STREAM_SOCKET)
    {
        ok = host_socket_bind(s, port);
        // The backlog equals the number of slots, with a minimum of 1.
        if (ok && type == LISTEN_SOCKET)
            ok = host_socket_listen(s, layer->slot_count > 0 ? layer->slot_count : 1);
    }
    if (!ok)
    {
        // The handle is still local here and *socket_out is already -1, so the caller sees a
        // closed socket on any failure.
        close_socket(&s);
        return 0;
    }
    *socket_out = s;
    return 1;
}

// Returns the slot index, or -1 when every slot is taken or the connection fails. A failed
// connection is not tried again in another slot, and the slot stays free.
INT_S16 TCPIP::open_stream_socket(const char* host, INT_U16 port)
{
    for (INT_S16 i = 0; i < layer->slot_count; i++)
    {
        STREAM_SLOT& slot = layer->slots[i];
        if (slot.socket != -1)
            continue;
        if (!open_socket(&slot.socket, STREAM_SOCKET, host, port))
            return -1;
        slot.received = 0;
        // A socket closed by a failed send leaves its queue in the slot. Dropping it here keeps
        // bytes meant for the old peer from reaching the new one.
        free(slot.queue);
        slot.queue = nullptr;
        slot.queued = 0;
        return i;
    }
    return -1;
}

INT_U8 TCPIP::open_port_sockets(PORT_ENTRY* entries, INT_S16 count, INT_U16 port, SOCKET_TYPE type)
{
    PORT_ENTRY* entry = nullptr;
    // The loop stops at the first free entry, since finding one makes !entry false.
    for (INT_S16 i = 0; i < count && !entry; i++)
        if (!entries[i].sockets)
            entry = &entries[i];
    if (!entry)
        return 0;
    // Every socket is bound to the wildcard address, so one socket serves every interface;
    // further sockets for the same port would only fail to bind.
    entry->sockets = new (std::nothrow) INT_S32[1];
    if (!entry->sockets)
        return 0;
    entry->socket_count = 1;
    entry->port = port;
    bool opened = open_socket(&entry->sockets[0], type, nullptr, port);
    events_something_done = 1;
    if (!opened)
    {
        // Frees the array as well as the socket, so the entry counts as free for the next open.
        close_entry(*entry);
        return 0;
    }
    return 1;
}

INT_U8 TCPIP::open_stream_listen_sockets(INT_U16 port)
{
    return open_port_sockets(layer->listen_ports, layer->listen_count, port, LISTEN_SOCKET);
}

INT_U8 TCPIP::open_udp_sockets(INT_U16 port)
{
    return open_port_sockets(layer->udp_ports, layer->udp_count, port, UDP_SOCKET);
}

// Hands over at most one connection per call, with its slot and the local port it came in on. Call
// it again until it returns 0 to drain the waiting ones; then slot is -1 and port is 0.
INT_U8 TCPIP::monitor_stream_listen_sockets(INT_S16& slot, INT_U16& port)
{
    slot = -1;
    port = 0;
    for (INT_S16 e = 0; e < layer->listen_count; e++)
    {
        PORT_ENTRY& entry = layer->listen_ports[e];
        for (INT_S16 k = 0; entry.sockets && k < entry.socket_count; k++)
        {
            if (entry.sockets[k] == -1)
                continue;
            for (;;)
            {
                INT_S32 accepted = host_socket_accept(entry.sockets[k]);
                if (accepted == -1)
                    break;
                INT_S16 free_slot = -1;
                for (INT_S16 i = 0; i < layer->slot_count && free_slot < 0; i++)
                    if (layer->slots[i].socket == -1)
                        free_slot = i;
                if (free_slot < 0 || !host_socket_non_blocking(accepted))
                {
                    close_socket(&accepted); // every slot busy: turned away at once
                    // Goes on accepting on the same socket, so further waiting callers are also
                    // answered in this call.
                    continue;
                }
                STREAM_SLOT& s = layer->slots[free_slot];
                s.socket = accepted;
                s.received = 0;
                events_something_done = 1;
                slot = free_slot;
                port = entry.port;
                return 1;
            }
        }
    }
    return 0;
}

// ---- stream slots ----

bool TCPIP::slot_ok(INT_S16 slot) const
{
    // The range tests come first, so a bad index never reaches the array.
    return slot >= 0 && slot < layer->slot_count && layer->slots[slot].socket != -1;
}

INT_U8 TCPIP::is_socket_open(INT_S16 slot)
{
    return slot_ok(slot);
}

const char* TCPIP::get_peer_addr(INT_S16 slot)
{
    static char text[128];
    text[0] = 0;
    if (!slot_ok(slot))
        return text;
    INT_S32 ip;
    INT_U16 port;
    if (host_socket_peer(layer->slots[slot].socket, ip, port))
        snprintf(text, sizeof(text), "%s:%d", ip_to_str(ip), port);
    return text;
}

// Returns length once everything is sent, -1 for a bad slot or argument, and -2 when the
// connection failed and was closed.
INT_S32 TCPIP::send(INT_S16 slot, const void* data, INT_S32 length)
{
    if (!slot_ok(slot) || !data || length <= 0)
        return -1;
    const char* p = static_cast<const char*>(data);
    INT_S32 sent = 0;
    // A peer that stops reading must not hold the caller: the whole send has a deadline, and a
    // send cut short leaves the stream unusable, so it ends as a failed connection.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(send_timeout_ms > 0 ? send_timeout_ms : 0);
    while (sent < length)
    {
        INT_S32 n = host_socket_send(layer->slots[slot].socket, p + sent, length - sent);
        if (n < 0)
        {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (n != HOST_SOCKET_AGAIN || left.count() <= 0)
            {
                close_socket(&layer->slots[slot].socket);
                return -2;
            }
            // Waits for room to write in steps of at most 100 ms: with 250 ms left it waits up to
            // 100, with 40 left up to 40. The loop then tries again.
            host_socket_wait(layer->slots[slot].socket, true,
                             static_cast<INT_S32>(left.count() < 100 ? left.count() : 100));
            continue;
        }
        sent += n;
        events_something_done = 1;
    }
    return sent;
}

// Makes one attempt without waiting. The result may be less than length, and 0 means the socket
// takes nothing now; the caller must offer the rest again.
INT_S32 TCPIP::send_unbuffered(INT_S16 slot, const void* data, INT_S32 length)
{
    if (!slot_ok(slot) || !data || length <= 0)
        return -1;
    INT_S32 n = host_socket_send(layer->slots[slot].socket, data, length);
    if (n < 0)
    {
        if (n == HOST_SOCKET_AGAIN)
            return 0;
        close_socket(&layer->slots[slot].socket);
        return -2;
    }
    events_something_done = 1;
    return n;
}

void TCPIP::send_queued(INT_S16 slot, const void* data, INT_S32 length)
{
    if (!slot_ok(slot) || !data || length <= 0)
        return;
    STREAM_SLOT& s = layer->slots[slot];
    // Comparing with the room left avoids adding a large length to queued, which could overflow. A
    // block that does not fit is dropped whole, never cut.
    if (length > MAX_QUEUE - s.queued)
        return;
    // The result goes to a separate pointer because a failed realloc leaves the old block valid,
    // and the queue must survive that.
    INT_U8* grown = static_cast<INT_U8*>(realloc(s.queue, static_cast<size_t>(s.queued + length)));
    if (!grown)
        return;
    memcpy(grown + s.queued, data, static_cast<size_t>(length));
    s.queue = grown;
    s.queued = static_cast<INT_S16>(s.queued + length);
}

void TCPIP::monitor_queued_sending()
{
    for (INT_S16 i = 0; i < layer->slot_count; i++)
    {
        STREAM_SLOT& s = layer->slots[i];
        if (s.socket == -1 || (!s.queue && s.queued == 0))
            continue;
        // A count and pointer that disagree cannot be sent from, so the connection is closed and
        // its queue state reset.
        if (s.queued < 0 || !s.queue)
        {
            close_stream_socket(i);
            continue;
        }
        INT_S32 n = host_socket_send(s.socket, s.queue, s.queued);
        if (n < 0)
        {
            if (n != HOST_SOCKET_AGAIN)
                close_stream_socket(i);
            continue;
        }
        events_something_done = 1;
        s.queued = static_cast<INT_S16>(s.queued - n);
        // Moves the unsent tail to the front, so the queue always starts with the next byte to go:
        // with 1000 queued and 300 taken, 700 move down. The areas overlap, hence memmove.
        if (s.queued > 0)
            memmove(s.queue, s.queue + n, static_cast<size_t>(s.queued));
        else
        {
            free(s.queue);
            s.queue = nullptr;
        }
    }
}

INT_S32 TCPIP::receive_unbuffered(INT_S16 slot, void* buffer, INT_S32 size)
{
    if (!slot_ok(slot) || !buffer || size <= 0)
        return -1;
    INT_S32 n = host_socket_receive(layer->slots[slot].socket, buffer, size);
    if (n > 0)
    {
        events_something_done = 1;
        return n;
    }
    if (n == HOST_SOCKET_AGAIN)
        return 0;
    // Any other result, 0 included, ends the connection.
    close_socket(&layer->slots[slot].socket);
    return -2;
}

// Delivers a block whole or not at all. For length 100, a first call that gets 60 returns 0 and
// keeps them; the next asks for 40 and, once they arrive, returns 100. Repeat the call with the
// same length until it answers. A length above the cap returns the smaller capped count.
INT_S32 TCPIP::receive(INT_S16 slot, void* buffer, INT_S32 length)
{
    if (!slot_ok(slot) || !buffer || length <= 0)
        return -1;
    STREAM_SLOT& s = layer->slots[slot];
    INT_S32 wanted = length < buffer_size ? length : buffer_size;
    if (wanted > 32767)
        wanted = 32767; // the gathered count is 16-bit
    if (s.received < wanted)
    {
        INT_S32 got = receive_unbuffered(slot, s.buffer + s.received, wanted - s.received);
        if (got < 0)
            return got;
        s.received = static_cast<INT_S16>(s.received + got);
    }
    if (s.received < wanted)
        return 0;
    memcpy(buffer, s.buffer, static_cast<size_t>(wanted));
    s.received = 0;
    return wanted;
}

// Slot -1 closes every slot. Gathered and queued bytes are discarded, not sent first.
void TCPIP::close_stream_socket(INT_S16 slot)
{
    for (INT_S16 i = 0; i < layer->slot_count; i++)
    {
        if (slot != -1 && i != slot)
            continue;
        STREAM_SLOT& s = layer->slots[i];
        close_socket(&s.socket);
        free(s.queue);
        s.queue = nullptr;
        s.queued = 0;
        s.received = 0;
    }
}

INT_U8 TCPIP::wait_for_data(INT_S16 slot, INT_S32 ms)
{
    if (!slot_ok(slot))
        return 1; // a receive answers at once
    return host_socket_wait(layer->slots[slot].socket, false, ms);
}

// ---- UDP ----

void TCPIP::send(INT_U16 local_port, const void* data, INT_S32 length, const char* host,
                 INT_U16 port)
{
    if (!data || length <= 0)
        return;
    // No host is a broadcast: 255.255.255.255, every bit set in either byte order.
    const INT_S32 ip = !host || !*host ? -1 : str_to_ip(host);
    for (INT_S16 e = 0; e < layer->udp_count; e++)
    {
        PORT_ENTRY& entry = layer->udp_ports[e];
        if (!entry.sockets || entry.port != local_port)
            continue;
        for (INT_S16 k = 0; k < entry.socket_count; k++)
            if (entry.sockets[k] != -1 &&
                host_socket_send_to(entry.sockets[k], data, length, ip, port))
                events_something_done = 1;
    }
}

// Returns the first datagram found, checking ports in table order, or 0 when there is none. The
// two port outputs are set only with a datagram, and sender points to static text that the next
// one overwrites.
INT_S32 TCPIP::receive(void* buffer, INT_S32 size, char*& sender, INT_U16& sender_port,
                       INT_U16& local_port)
{
    static char sender_text[28];
    sender = sender_text;
    if (!buffer || size <= 0)
        return 0;
    for (INT_S16 e = 0; e < layer->udp_count; e++)
    {
        PORT_ENTRY& entry = layer->udp_ports[e];
        for (INT_S16 k = 0; entry.sockets && k < entry.socket_count; k++)
        {
            if (entry.sockets[k] == -1)
                continue;
            INT_S32 ip;
            INT_U16 from_port;
            INT_S32 n = host_socket_receive_from(entry.sockets[k], buffer, size, ip, from_port);
            if (n <= 0)
                continue;
            snprintf(sender_text, sizeof(sender_text), "%.27s", ip_to_str(ip));
            sender_port = from_port;
            local_port = entry.port;
            events_something_done = 1;
            return n;
        }
    }
    return 0;
}

// ---- closing ports ----

void TCPIP::close_entry(PORT_ENTRY& entry)
{
    for (INT_S16 k = 0; entry.sockets && k < entry.socket_count; k++)
        close_socket(&entry.sockets[k]);
    delete[] entry.sockets;
    // A null array is what marks the entry as free, so open_port_sockets can use it again.
    entry.sockets = nullptr;
    entry.socket_count = 0;
    entry.port = 0;
}

// Port 0 closes every listening port, as the destructor does. Connections already accepted live in
// their slots and stay open.
void TCPIP::close_stream_listen_sockets(INT_U16 port)
{
    for (INT_S16 e = 0; e < layer->listen_count; e++)
        if (layer->listen_ports[e].sockets && (port == 0 || layer->listen_ports[e].port == port))
            close_entry(layer->listen_ports[e]);
}

void TCPIP::close_udp_sockets(INT_U16 port)
{
    // Entries without sockets are skipped, so a free entry, whose port is 0, never counts as a
    // match.
    for (INT_S16 e = 0; e < layer->udp_count; e++)
        if (layer->udp_ports[e].sockets && (port == 0 || layer->udp_ports[e].port == port))
            close_entry(layer->udp_ports[e]);
}
