#pragma once

namespace korvanex {

// Fixes the process's local time zone to the one it has now: with TZ unset the C library
// looks at /etc/localtime again on every local-time conversion (mktime, localtime), which
// took half the time of listing archives whose headers hold local times. Sets TZ to that same
// file when TZ is unset, so every conversion gives what it gave before; a TZ that is set stays
// as it is. Call at program start, before any other thread runs.
void pinLocalTimeZone();

}  // namespace korvanex
