// Minimal publish and subscribe: every VELK_EVENT_CLIENT receives every broadcast event, delivered
// at once or queued until the event pump's next pass; a finished event runs its completion
// callback and is released.
#ifndef VELK_EVENT_H
#define VELK_EVENT_H

#include "llist.h"
#include "velk_types.h"

struct GENERIC_EVENT;
typedef void (*GENERIC_EVENT_CALLBACK)(GENERIC_EVENT* event, INT_U32 user_data);

// Allocated with new and released with a plain delete once finished.
struct GENERIC_EVENT
{
    INT_U32 type = 0;      // interpreted by the receivers only
    INT_U32 user_data = 0; // handed to the callback
    GENERIC_EVENT_CALLBACK callback = nullptr;
};

class VELK_EVENT_CLIENT
{
public:
    // Registered clients in registration order, and the queued records (event and finish flag).
    static PTRLLIST clients;
    static PTRLLIST event_queue;

    virtual ~VELK_EVENT_CLIENT();
    virtual void handle_event(GENERIC_EVENT* event) = 0;

    // Delivers to every client in order (a null event too); with finish, then runs the event's
    // callback and releases it. Deliveries do not nest: a handler may queue, not send.
    static void send_event_now(GENERIC_EVENT* event, INT_U8 finish);
    // Queues the event for the next send_queued_messages; delivers at once when it cannot queue.
    static void queue_event(GENERIC_EVENT* event, INT_U8 finish);
    // Delivers the events queued when the call began; true when events remain queued.
    static bool send_queued_messages();

protected:
    VELK_EVENT_CLIENT();
    VELK_EVENT_CLIENT(const VELK_EVENT_CLIENT&) = delete;
    VELK_EVENT_CLIENT& operator=(const VELK_EVENT_CLIENT&) = delete;
};

#endif
