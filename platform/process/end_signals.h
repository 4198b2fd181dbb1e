#pragma once

#include <atomic>
#include <initializer_list>

namespace korvanex {

// The signals by which a user or the system asks a program to end: Ctrl+C (SIGINT), kill
// (SIGTERM) and a closed terminal (SIGHUP).
enum class EndSignal { Interrupt, Terminate, HangUp };

// What a system call does that one of the caught signals interrupts: go on as if nothing
// happened (a file copy must not fail for it), or return with EINTR, so that a read or write
// that blocks sees the request at once.
enum class InterruptedCalls { Restart, Return };

// Catches the signals `caught` from now on instead of letting them end the process: each arrival
// sets endRequested() and makes endRequestDescriptor() readable, for an event loop to watch. Call
// once, at program start, before any other thread runs. Returns false (errno set) when that
// fails; nothing is caught then.
bool catchEndSignals(std::initializer_list<EndSignal> caught, InterruptedCalls calls);

// True once one of the caught signals arrived.
bool endRequested();

// The flag behind endRequested(), for work that looks at it from other threads.
const std::atomic<bool>& endRequestedFlag();

// A descriptor that is readable while arrivals of caught signals wait to be taken
// (takeEndRequest), one for each; -1 before catchEndSignals.
int endRequestDescriptor();

// Takes one arrival waiting at endRequestDescriptor(); false when none waited. endRequested()
// stays true.
bool takeEndRequest();

}  // namespace korvanex
