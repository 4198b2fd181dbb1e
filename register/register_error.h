#pragma once

#include "platform/text/failure.h"

namespace korvanex {

// A failure of the settings file or of a register operation; the kind says what failed
// (FailureKind, failureText words it for the user).
class RegisterError : public Failure {
public:
    using Failure::Failure;
};

}  // namespace korvanex
