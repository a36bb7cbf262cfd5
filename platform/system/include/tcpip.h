// TCPIP: the non-blocking IPv4 socket layer: stream connection slots with receive buffers and
// send queues, listening ports and UDP ports, all polled once per frame by their owner.
#ifndef TCPIP_H
#define TCPIP_H

#include "velk_types.h"

class TCPIP
{
public:
    enum SOCKET_TYPE
    {
        STREAM_SOCKET = 0, // outgoing connection
        UDP_SOCKET = 1,
        LISTEN_SOCKET = 2
    };

    // A slot's send queue holds at most this many bytes.
    static const INT_S32 MAX_QUEUE = 32767;

    struct PORT_ENTRY
    {
        INT_S32* sockets = nullptr; // one per local address; null = entry free
        INT_S16 socket_count = 0;
        INT_U16 port = 0;
    };

    struct STREAM_SLOT
    {
        INT_S32 socket = -1;
        INT_U8* buffer = nullptr; // receive buffer of buffer_size bytes
        INT_S16 received = 0;     // bytes gathered toward the current receive
        INT_U8* queue = nullptr;  // send queue, null when empty
        INT_S16 queued = 0;
    };

    struct LAYER
    {
        PORT_ENTRY* listen_ports = nullptr;
        INT_S16 listen_count = 0;
        PORT_ENTRY* udp_ports = nullptr;
        INT_S16 udp_count = 0;
        STREAM_SLOT* slots = nullptr;
        INT_S16 slot_count = 0; // also the listen backlog
    };

    LAYER* layer;
    INT_S32 buffer_size;
    // The longest an outgoing connection may take to be established, in milliseconds.
    INT_S32 connect_timeout_ms = 10000;
    // The longest a `send` may take to hand all its bytes to the peer, in milliseconds; past it
    // the connection is closed and the send fails.
    INT_S32 send_timeout_ms = 10000;

    static INT_S16 ip_count; // live layers
    static INT_U8 ip_open;   // something touched the network

    TCPIP(INT_U16 stream_slots, INT_U16 listen_ports, INT_U16 udp_ports, INT_U16 buffer_sz);
    ~TCPIP();
    TCPIP(const TCPIP&) = delete;
    TCPIP& operator=(const TCPIP&) = delete;

    // ---- names and addresses (static buffers, overwritten by the next call) ----
    static const char* get_host_name();
    static const char* get_host_addr(const char* name);
    static const char* ip_to_str(INT_S32 address);
    static INT_S32 str_to_ip(const char* text);
    static INT_U8 is_host_avalible(const char* name);
    static INT_U8 open_ip_layer();
    static void close_socket(INT_S32* socket);

    // ---- opening ----
    INT_U8 open_socket(INT_S32* socket, SOCKET_TYPE type, const char* address, INT_U16 port);
    INT_S16 open_stream_socket(const char* host, INT_U16 port);
    INT_U8 open_stream_listen_sockets(INT_U16 port);
    INT_U8 open_udp_sockets(INT_U16 port);
    INT_U8 monitor_stream_listen_sockets(INT_S16& slot, INT_U16& port);

    // ---- stream slots ----
    INT_U8 is_socket_open(INT_S16 slot);
    const char* get_peer_addr(INT_S16 slot);
    // Sends every byte, waiting while the peer's window is full: the length sent, -1 for a refused
    // slot, -2 when the connection failed or the bytes were not all taken within send_timeout_ms
    // (the socket is closed then).
    INT_S32 send(INT_S16 slot, const void* data, INT_S32 length);
    INT_S32 send_unbuffered(INT_S16 slot, const void* data, INT_S32 length);
    void send_queued(INT_S16 slot, const void* data, INT_S32 length);
    void monitor_queued_sending();
    INT_S32 receive_unbuffered(INT_S16 slot, void* buffer, INT_S32 size);
    INT_S32 receive(INT_S16 slot, void* buffer, INT_S32 length);
    void close_stream_socket(INT_S16 slot);
    // Waits at most the given time for data (or the end of the connection) on the slot; true
    // when a receive would not block.
    INT_U8 wait_for_data(INT_S16 slot, INT_S32 ms);

    // ---- UDP ----
    void send(INT_U16 local_port, const void* data, INT_S32 length, const char* host, INT_U16 port);
    INT_S32 receive(void* buffer, INT_S32 size, char*& sender, INT_U16& sender_port,
                    INT_U16& local_port);

    // ---- closing ports (0 = every entry) ----
    void close_stream_listen_sockets(INT_U16 port);
    void close_udp_sockets(INT_U16 port);

private:
    bool slot_ok(INT_S16 slot) const;
    INT_U8 open_port_sockets(PORT_ENTRY* entries, INT_S16 count, INT_U16 port, SOCKET_TYPE type);
    static void close_entry(PORT_ENTRY& entry);
};

#endif
