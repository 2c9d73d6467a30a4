// The handler type of an event that tells only who raised it: a click, a timer tick, the
// creation of a form. Events are single-cast; an unassigned one is simply not raised.
#pragma once

#include <functional>

class TPersistent;

using TNotifyEvent = std::function<void(TPersistent *sender)>;
