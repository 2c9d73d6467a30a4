/*
 * Sets SimdAvailable once, during static initialization, from CPUID; other architectures always
 * get false.
 */
#include "geometry/geometry.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

bool Detect3DNow() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax, ebx, ecx, edx;
  // Leaf 0x80000001 exists only when the highest extended leaf is above 0x80000000.
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000, nullptr)) <= 0x80000000u)
    return false;
  __cpuid(0x80000001, eax, ebx, ecx, edx);
  return (edx & (1u << 31)) != 0;
#else
  return false;
#endif
}

} // namespace

const bool SimdAvailable = Detect3DNow();
