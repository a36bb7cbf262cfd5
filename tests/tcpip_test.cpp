// The socket layer on loopback: addresses, connection slots, gathering receives, busy slots,
// closed peers and datagrams.
#include "tcpip.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "loopback.h"

namespace {

// A listening socket of the test's own on an ephemeral loopback port.
struct PLAIN_LISTENER
{
    int fd = -1;
    INT_U16 port = 0;
    PLAIN_LISTENER() { fd = velk_test::loopback_socket(4, port); }
    ~PLAIN_LISTENER() { close(fd); }
};

int plain_connect(INT_U16 port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

template <typename F>
bool poll_until(F done, int ms = 2000)
{
    for (int i = 0; i < ms / 5; i++)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

} // namespace

TEST(Tcpip, AddressTextsRoundTrip)
{
    INT_S32 ip = TCPIP::str_to_ip("10.0.0.1");
    EXPECT_EQ(reinterpret_cast<INT_U8*>(&ip)[0], 10);
    EXPECT_STREQ(TCPIP::ip_to_str(ip), "10.0.0.1");
    EXPECT_EQ(TCPIP::str_to_ip(nullptr), 0);
    EXPECT_STREQ(TCPIP::get_host_addr("127.0.0.1"), "127.0.0.1");
    EXPECT_STREQ(TCPIP::get_host_addr(nullptr), "");
}

TEST(Tcpip, NoFreeSlotRefusesWithoutTouchingTheNetwork)
{
    TCPIP ip(0, 0, 0, 256);
    EXPECT_EQ(ip.open_stream_socket("127.0.0.1", 1), -1);
    TCPIP one(1, 0, 0, 256);
    EXPECT_EQ(one.send(0, "x", 1), -1);        // closed slot refused
    EXPECT_EQ(one.receive(5, nullptr, 1), -1); // out of range refused
}

TEST(Tcpip, ReceiveGathersTheRequestedLengthAcrossCalls)
{
    PLAIN_LISTENER listener;
    TCPIP ip(1, 0, 0, 2048);
    INT_S16 slot = ip.open_stream_socket("127.0.0.1", listener.port);
    ASSERT_EQ(slot, 0);
    int peer = accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    char data[100];
    memset(data, 'a', sizeof(data));
    ASSERT_EQ(write(peer, data, 60), 60);
    char buffer[2048];
    EXPECT_TRUE(poll_until([&] { return ip.wait_for_data(slot, 0); }));
    EXPECT_EQ(ip.receive(slot, buffer, 100), 0);
    ASSERT_EQ(write(peer, data, 40), 40);
    INT_S32 got = 0;
    EXPECT_TRUE(poll_until([&] { return (got = ip.receive(slot, buffer, 100)) != 0; }));
    EXPECT_EQ(got, 100);

    // Sending to a peer that went away fails cleanly, without a SIGPIPE ending the test.
    close(peer);
    char big[4096] = {};
    INT_S32 r = 0;
    EXPECT_TRUE(poll_until([&] { return (r = ip.send_unbuffered(slot, big, sizeof(big))) < 0; }));
    EXPECT_EQ(r, -2);
    EXPECT_FALSE(ip.is_socket_open(slot));
}

TEST(Tcpip, ListeningAcceptsIntoSlotsAndTurnsAwayWhenBusy)
{
    TCPIP server(1, 1, 0, 1024);
    // Pick a free port by asking the system for one first.
    PLAIN_LISTENER probe;
    INT_U16 port = probe.port;
    close(probe.fd);
    probe.fd = -1;
    ASSERT_TRUE(server.open_stream_listen_sockets(port));

    int first = plain_connect(port);
    ASSERT_GE(first, 0);
    INT_S16 slot = -1;
    INT_U16 local = 0;
    ASSERT_TRUE(poll_until([&] { return server.monitor_stream_listen_sockets(slot, local); }));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(local, port);
    EXPECT_NE(std::string(server.get_peer_addr(slot)).find("127.0.0.1:"), std::string::npos);

    int second = plain_connect(port);
    ASSERT_GE(second, 0);
    poll_until([&] { return server.monitor_stream_listen_sockets(slot, local); }, 200);
    EXPECT_EQ(slot, -1);
    char c;
    EXPECT_TRUE(poll_until([&] { return read(second, &c, 1) == 0; })); // closed at once

    // Queued sending reaches the peer; a peer that closes gives -2 and a closed slot.
    server.send_queued(0, "hello", 5);
    server.monitor_queued_sending();
    char got[8] = {};
    EXPECT_EQ(read(first, got, 5), 5);
    EXPECT_STREQ(got, "hello");
    close(first);
    INT_S32 r = 0;
    EXPECT_TRUE(poll_until([&] { return (r = server.receive_unbuffered(0, got, 8)) != 0; }));
    EXPECT_EQ(r, -2);
    EXPECT_FALSE(server.is_socket_open(0));
    close(second);
}

TEST(Tcpip, DatagramsTravelBetweenPorts)
{
    TCPIP a(0, 0, 1, 1024), b(0, 0, 1, 1024);
    PLAIN_LISTENER p1, p2; // only to learn two free port numbers
    INT_U16 port_a = p1.port, port_b = p2.port;
    ASSERT_TRUE(a.open_udp_sockets(port_a));
    ASSERT_TRUE(b.open_udp_sockets(port_b));
    a.send(port_a, "ping", 4, "127.0.0.1", port_b);
    char buffer[16] = {};
    char* sender = nullptr;
    INT_U16 sender_port = 0, local_port = 0;
    INT_S32 n = 0;
    ASSERT_TRUE(poll_until(
        [&] { return (n = b.receive(buffer, 16, sender, sender_port, local_port)) > 0; }));
    EXPECT_EQ(n, 4);
    EXPECT_STREQ(sender, "127.0.0.1");
    EXPECT_EQ(sender_port, port_a);
    EXPECT_EQ(local_port, port_b);
}

// A peer that accepts and never reads: the send gives up at its time-out instead of hanging,
// reports a failed connection and leaves the slot closed.
TEST(Tcpip, SendToAPeerThatNeverReadsEndsAtTheTimeOut)
{
    PLAIN_LISTENER listener;
    TCPIP ip(1, 0, 0, 2048);
    ip.send_timeout_ms = 300;
    INT_S16 slot = ip.open_stream_socket("127.0.0.1", listener.port);
    ASSERT_EQ(slot, 0);
    int accepted = accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    std::vector<char> big(32 * 1024 * 1024, 'b');
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ip.send(slot, big.data(), static_cast<INT_S32>(big.size())), -2);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_FALSE(ip.is_socket_open(slot));
    close(accepted);
}
