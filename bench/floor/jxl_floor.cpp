// libjxl with its own thread pool, every pixel through the float pixel callback (the path that
// streams in libjxl 0.7), the whole file read into memory first; the callback does nothing.
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "floor.h"

namespace floor_bench {
namespace {

// Loads a JPEG XL file and drives libjxl's event loop until the first full image is done. The
// runner, the subscribed events and the input are set before the loop; inside it the basic info
// arrives first and decides the channel count of the callback format. Any failure or unexpected
// status ends with an empty result.
struct DecoderFree {
  void operator()(JxlDecoder* dec) const { JxlDecoderDestroy(dec); }
};
struct RunnerFree {
  void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};

void Ignore(void*, std::size_t, std::size_t, std::size_t, const void*) {}

}  // namespace

FloorResult JxlFloor(const char* path) {
  std::vector<std::uint8_t> data;
  // A file that can't be opened leaves data empty, and the decoder is left to report the failure.
  if (std::FILE* file = std::fopen(path, "rb")) {
    std::uint8_t buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      data.insert(data.end(), buffer, buffer + got);
    }
    std::fclose(file);
  }
  std::unique_ptr<JxlDecoder, DecoderFree> dec(JxlDecoderCreate(nullptr));
  std::unique_ptr<void, RunnerFree> runner(
      JxlThreadParallelRunnerCreate(nullptr, std::thread::hardware_concurrency()));
  if (!dec || !runner ||
      JxlDecoderSetParallelRunner(dec.get(), JxlThreadParallelRunner, runner.get()) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec.get(), data.data(), data.size()) != JXL_DEC_SUCCESS) {
    return {};
  }
  JxlDecoderCloseInput(dec.get());
  // Pixels come in stored order, without the work of turning them upright.
  JxlDecoderSetKeepOrientation(dec.get(), JXL_TRUE);
  JxlBasicInfo info{};
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec.get());
    if (status == JXL_DEC_BASIC_INFO) {
      JxlDecoderGetBasicInfo(dec.get(), &info);
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      const JxlPixelFormat format{info.alpha_bits > 0 ? 4u : 3u, JXL_TYPE_FLOAT, JXL_NATIVE_ENDIAN,
                                  0};
      // libjxl asks for an output before it decodes the pixels; registering the callback answers
      // that without an image-sized buffer.
      if (JxlDecoderSetImageOutCallback(dec.get(), &format, Ignore, nullptr) != JXL_DEC_SUCCESS) {
        return {};
      }
    } else if (status == JXL_DEC_FULL_IMAGE) {
      // Returning here leaves the later frames of an animation undecoded.
      return {true, "JPEG XL " + std::to_string(info.xsize) + "x" + std::to_string(info.ysize) +
                        ", first frame as float RGB"};
    } else {
      // Errors and requests for more input both end here, as the whole file was already given.
      return {};
    }
  }
}

}  // namespace floor_bench
