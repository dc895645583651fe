// Message ring and the stage rule shared by the simulation-side and main-side message pumps.
#include "simulation/message.h"

Message* MessageQueue::Pop() {
    if (Count() == 0) {
        return nullptr;
    }
    Message* message = At(0);
    DropOldest();
    return message;
}

void RouteMessage(Message* message, bool applied, MessageQueue* onward) {
    const int32_t old = message->stage;
    message->stage = applied ? 0 : 1;
    if (old < 2) {
        message->Dispose();
        delete message;
    } else {
        onward->Push(message);
    }
}
