#pragma once

#include <stdexcept>

namespace korvanex {

// A failure of the catalogue layer; what() is the German text shown to the user.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace korvanex
