// Event broadcast: client registration, immediate delivery and the per-frame queue.
#include "velk_event.h"

#include <new>

// Clients enter a shared list when constructed and leave it when destroyed, and send_event_now
// passes an event to that list. With finish set, it then runs the event's callback and deletes the
// event, so the sender must not use it again. queue_event holds events for send_queued_messages
// and, if it cannot store one, delivers it at once.
PTRLLIST VELK_EVENT_CLIENT::clients;
PTRLLIST VELK_EVENT_CLIENT::event_queue;

namespace {

struct QUEUED_EVENT
{
    GENERIC_EVENT* event;
    INT_U8 finish;
};

} // namespace

VELK_EVENT_CLIENT::VELK_EVENT_CLIENT()
{
    clients.cursor = nullptr; // so that the new client goes to the end
    clients.add_node(this);
}

VELK_EVENT_CLIENT::~VELK_EVENT_CLIENT()
{
    clients.remove_node(this);
}

void VELK_EVENT_CLIENT::send_event_now(GENERIC_EVENT* event, INT_U8 finish)
{
    clients.cursor = clients.first;
    while (auto* client = static_cast<VELK_EVENT_CLIENT*>(clients.get_info_inc()))
        client->handle_event(event);
    if (finish && event)
    {
        if (event->callback)
            event->callback(event, event->user_data);
        delete event;
    }
}

void VELK_EVENT_CLIENT::queue_event(GENERIC_EVENT* event, INT_U8 finish)
{
    QUEUED_EVENT* record = new (std::nothrow) QUEUED_EVENT{event, finish};
    event_queue.cursor = nullptr;
    if (record == nullptr || !event_queue.add_node(record))
    {
        delete record;
        send_event_now(event, finish);
    }
}

bool VELK_EVENT_CLIENT::send_queued_messages()
{
    // The count is taken beforehand, so events queued by handlers wait for the next call, and true
    // tells that some are left.
    INT_S32 pending = event_queue.count;
    if (pending == 0)
        return false;
    for (INT_S32 i = 0; i < pending && event_queue.first; ++i)
    {
        LISTNODE* node = event_queue.first;
        event_queue.cursor = node;
        auto* record = static_cast<QUEUED_EVENT*>(event_queue.get_info_inc());
        event_queue.cursor = nullptr;
        send_event_now(record->event, record->finish);
        event_queue.remove_node(record);
        delete record;
    }
    return event_queue.count > 0;
}
