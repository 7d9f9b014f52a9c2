// Linked into the fuzz targets only: every chunk checksum (and zlib's Adler-32 with it) is
// ignored, as in libspng's own fuzzer. A mutated chunk would otherwise fail its CRC and be
// dropped before any code of ours reads it, and the PNG target would never get past the
// header. These definitions take the place of libspng's exported ones for the whole program:
// a new context starts with checks off, and a decoder's own request for checks is turned into
// the same.
#include <dlfcn.h>
#include <spng.h>

namespace {

template <typename Function>
Function Real(const char* name) {
  auto* real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (real == nullptr) __builtin_trap();
  return real;
}

int ChecksumsOff(spng_ctx* ctx) {
  using SetCrcAction = int (*)(spng_ctx*, int, int);
  static const auto real = Real<SetCrcAction>("spng_set_crc_action");
  return real(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
}

}  // namespace

extern "C" spng_ctx* spng_ctx_new(int flags) {
  using New = spng_ctx* (*)(int);
  static const auto real = Real<New>("spng_ctx_new");
  spng_ctx* ctx = real(flags);
  if (ctx != nullptr) ChecksumsOff(ctx);
  return ctx;
}

extern "C" int spng_set_crc_action(spng_ctx* ctx, int, int) { return ChecksumsOff(ctx); }
