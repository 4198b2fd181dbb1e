#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace korvanex {

// Orders for the rows of a result list when one of its columns is sorted. Each returns the row
// numbers 0..count-1 in their new order. Rows that the column holds equal stay in the order
// they were found, also when the order is descending, so that reversing a column turns round
// only what differs.

// By a text per row, in the order of names (nameSortKey).
std::vector<std::uint32_t> orderRowsByName(std::size_t count,
                                           const std::function<std::string_view(std::size_t)>& text,
                                           bool descending);

// By a text that many rows share: row r shows text(group(r)), group(r) < groups. Each text is
// keyed once, so a column of few distinct texts (discs, folders) sorts in linear time.
std::vector<std::uint32_t> orderRowsByGroup(
    std::size_t count, const std::function<std::uint32_t(std::size_t)>& group, std::size_t groups,
    const std::function<std::string_view(std::size_t)>& text, bool descending);

// By a number per row (a size, a time).
std::vector<std::uint32_t> orderRowsByValue(std::size_t count,
                                            const std::function<std::int64_t(std::size_t)>& value,
                                            bool descending);

}  // namespace korvanex
