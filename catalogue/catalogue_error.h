#pragma once

#include "platform/text/failure.h"

namespace korvanex {

// A failure of the catalogue layer; the kind says what failed (FailureKind, failureText words
// it for the user).
class CatalogueError : public Failure {
public:
    using Failure::Failure;
};

}  // namespace korvanex
