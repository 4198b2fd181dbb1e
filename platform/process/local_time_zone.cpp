/*
 * Pins the time zone through TZ, leaving a set one.
 */
#include "platform/process/local_time_zone.h"

#include <cstdlib>

namespace korvanex {

void pinLocalTimeZone() {
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", /*overwrite=*/0);
}

}  // namespace korvanex
