#pragma once

#include <string>

#include "catalogue/disc_details.h"

namespace korvanex {

// The device or image file mounted at `folder` (the mount whose mount point it is, the topmost
// one); empty when `folder` is no mount point or its source is not a file here.
std::string mountedSourceOf(const std::string& folder);

// Fills in `disc` what the device or image file at `source` tells of itself: volume label and
// UUID (libblkid; kept as they are when it finds no file system), the ISO 9660 primary volume
// descriptor's identifiers and dates, the Joliet volume label, the UDF label and the size of
// the medium or image. Only block devices and regular files are opened. Whatever cannot be read
// stays as it was.
void readDiscIdentifiers(const std::string& source, DiscRecord& disc);

// The identifiers of the 2,048-byte volume descriptors beginning at sector 16 of an ISO 9660
// image (`descriptors`: what lies from byte 32,768 on): the primary descriptor's identifiers
// and dates, and the Joliet label from a supplementary descriptor. For tests and the reader
// above; bytes outside the form are passed over.
void parseIsoDescriptors(std::string_view descriptors, DiscRecord& disc);

}  // namespace korvanex
