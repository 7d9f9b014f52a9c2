// Linked into the fuzz targets only: every chunk checksum (and zlib's Adler-32 with it) is
// ignored, as in libspng's own fuzzer. A mutated chunk would otherwise fail its CRC and be
// dropped before any code of ours reads it, and the PNG target would never get past the
// header. The decoder asks libspng for strict checks; this definition takes the place of
// libspng's exported one for the whole program and hands the call on with checks off.
#include <dlfcn.h>
#include <spng.h>

extern "C" int spng_set_crc_action(spng_ctx* ctx, int, int) {
  using Function = int (*)(spng_ctx*, int, int);
  static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "spng_set_crc_action"));
  if (real == nullptr) __builtin_trap();
  return real(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
}
