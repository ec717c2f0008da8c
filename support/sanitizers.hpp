// Whether this build runs under AddressSanitizer: some tests expect its reports, or leave out
// what it makes too slow or too large to measure.
#pragma once

namespace vantu::kit {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool built_with_asan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool built_with_asan = true;
#else
inline constexpr bool built_with_asan = false;
#endif
#else
inline constexpr bool built_with_asan = false;
#endif

}  // namespace vantu::kit
