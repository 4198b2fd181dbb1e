#pragma once

#include <cstdint>
#include <string>

namespace korvanex {

// A count in German digits: 1234567 gives "1.234.567".
std::string germanNumber(std::uint64_t value);

// The progress line of a scan and the count line of a search: "1 Datei(en) gefunden".
std::string foundFilesText(std::uint64_t count);

// A byte count shortened for a progress line: "512 Bytes", "3,4 MB", "1,2 GB" (1 MB = 10^6).
std::string shortSize(std::uint64_t bytes);

// "Prüfsummen: 1,2 GB von 4,7 GB, 85,0 MB/s, noch 0:41" after `seconds` of reading; without
// rate and time left while too little is known.
std::string checksumProgressText(std::uint64_t done, std::uint64_t total, double seconds);

}  // namespace korvanex
