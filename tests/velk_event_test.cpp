// Event broadcast: delivery order, finishing, and the queue drained once per pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velk_event.h"

namespace {

// Checks event broadcasting through a shared log: a RECORDER writes the events it receives and the
// finishing callback adds a line of its own, so one comparison of log_lines proves both who was
// called and in what order. The log outlives the tests, so each of them clears it before sending.
// Clients listen from construction to destruction, with no separate registration call.
std::vector<std::string> log_lines;

class RECORDER : public VELK_EVENT_CLIENT
{
public:
    explicit RECORDER(std::string name_) : name(std::move(name_)) {}
    void handle_event(GENERIC_EVENT* event) override
    {
        // Null is a legal broadcast here, so the pointer is tested before type is read.
        log_lines.push_back(name + ":" + (event ? std::to_string(event->type) : "null"));
        if (event && event->type == 99 && requeue)
        {
            auto* again = new GENERIC_EVENT;
            again->type = 100;
            queue_event(again, 1);
        }
    }
    std::string name;
    bool requeue = false;
};

void finished(GENERIC_EVENT* event, INT_U32 user_data)
{
    log_lines.push_back("done:" + std::to_string(event->type) + "/" + std::to_string(user_data));
}

GENERIC_EVENT* make_event(INT_U32 type, INT_U32 user_data = 0)
{
    auto* event = new GENERIC_EVENT;
    event->type = type;
    event->user_data = user_data;
    event->callback = finished;
    return event;
}

TEST(VelkEvent, FinishingRunsTheCallbackEvenWithoutClients)
{
    log_lines.clear();
    VELK_EVENT_CLIENT::send_event_now(make_event(3, 42), 1);
    EXPECT_EQ(log_lines, std::vector<std::string>{"done:3/42"});
    VELK_EVENT_CLIENT::send_event_now(nullptr, 1);
}

TEST(VelkEvent, ClientsReceiveInConstructionOrder)
{
    log_lines.clear();
    RECORDER first("a");
    auto* second = new RECORDER("b");
    RECORDER third("c");
    // This event lives on the stack, so it is sent with 0 and never finished.
    GENERIC_EVENT kept;
    kept.type = 1;
    VELK_EVENT_CLIENT::send_event_now(&kept, 0);
    // Removing the middle client must leave the others reachable and in order.
    delete second;
    VELK_EVENT_CLIENT::send_event_now(nullptr, 0);
    EXPECT_EQ(log_lines, (std::vector<std::string>{"a:1", "b:1", "c:1", "a:null", "c:null"}));
}

TEST(VelkEvent, EventsQueuedDuringDeliveryWaitForTheNextPass)
{
    log_lines.clear();
    EXPECT_FALSE(VELK_EVENT_CLIENT::send_queued_messages());
    EXPECT_TRUE(log_lines.empty());

    RECORDER client("r");
    client.requeue = true;
    VELK_EVENT_CLIENT::queue_event(make_event(99, 7), 1);
    GENERIC_EVENT unfinished; // not finished: stays the caller's
    unfinished.type = 5;
    VELK_EVENT_CLIENT::queue_event(&unfinished, 0);
    EXPECT_TRUE(log_lines.empty());
    // True because type 100, queued during this pass, is still waiting; the next pass delivers it
    // and returns false.
    EXPECT_TRUE(VELK_EVENT_CLIENT::send_queued_messages());
    EXPECT_EQ(log_lines, (std::vector<std::string>{"r:99", "done:99/7", "r:5"}));
    log_lines.clear();
    client.requeue = false;
    EXPECT_FALSE(VELK_EVENT_CLIENT::send_queued_messages());
    EXPECT_EQ(log_lines, (std::vector<std::string>{"r:100"}));
    EXPECT_EQ(VELK_EVENT_CLIENT::event_queue.count, 0);
}

} // namespace
