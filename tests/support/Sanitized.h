#pragma once

namespace zorvel::testing {

// Whether this build runs under AddressSanitizer and UBSan. Its processes take
// two to three times the CPU, so the tests that time what a sound server
// played allow for it.
inline constexpr bool kSanitized = ZORVEL_SANITIZED != 0;

}  // namespace zorvel::testing
