#include "frontends/headless/gif_movie.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "frontends/common/picture_shape.h"
#include "platform/palette.h"

namespace skyvolta {
namespace {

constexpr std::int64_t kNanosecondsPerHundredth = kNanosecondsPerSecond / 100;

// GIF delays are hundredths of a second. Each frame's ends are rounded, not its length, so that
// the delays add up to the game's time.
std::int64_t hundredths(std::int64_t nanoseconds) {
  return (nanoseconds + kNanosecondsPerHundredth / 2) / kNanosecondsPerHundredth;
}

int writeBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* file = static_cast<FileInPlace*>(gif->UserData);
  const bool written = file->write(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
  return written ? count : 0;
}

}  // namespace

GifMovie::~GifMovie() {
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
  }
}

std::string GifMovie::open(const std::string& path) {
  if (const std::string why = file_.open(path); !why.empty()) return why;
  int error = 0;
  gif_ = EGifOpen(&file_, writeBytes, &error);
  if (gif_ == nullptr) return GifErrorString(error);
  EGifSetGifVersion(gif_, true);  // for the delays

  GifColorType colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] = {static_cast<GifByteType>(kPalette[i] >> 16),
                  static_cast<GifByteType>(kPalette[i] >> 8),
                  static_cast<GifByteType>(kPalette[i])};
  }
  ColorMapObject* map = GifMakeMapObject(16, colours);
  const int described =
      map == nullptr ? GIF_ERROR : EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 4, 0, map);
  GifFreeMapObject(map);
  if (described == GIF_ERROR) {
    fail(gif_->Error);
    return failure_;
  }
  // Played over and over, as pictures on a page are.
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    fail(gif_->Error);
    return failure_;
  }
  return "";
}

void GifMovie::fail(int gifError) {
  if (!failure_.empty()) return;
  // A write that failed knows the system's reason; a fault of the library's own has its own.
  failure_ = !file_.failure().empty() ? file_.failure() : GifErrorString(gifError);
}

void GifMovie::add(const std::uint8_t* page, std::int64_t time) {
  if (gif_ == nullptr || !failure_.empty()) return;
  if (!started_) {
    std::memcpy(held_.data(), page, held_.size());
    started_ = true;
    firstTime_ = heldFrom_ = time;
    return;
  }
  if (std::memcmp(held_.data(), page, held_.size()) == 0) return;  // it only lasts longer
  if (time - heldFrom_ >= kShortestFrame) {
    writeHeld(time);
    heldFrom_ = time;
  }
  // else the page held was too short to be seen: the new one takes its place and its time
  std::memcpy(held_.data(), page, held_.size());
}

void GifMovie::writeHeld(std::int64_t end) {
  if (!failure_.empty()) return;
  Rect box{0, 0, kScreenWidth, kScreenHeight};
  if (wroteOne_) {
    box = changedBox(written_.data(), held_.data(), {kScreenWidth, kScreenHeight});
    if (box.width == 0) box = {0, 0, 1, 1};  // no change; a frame still needs a pixel
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  const std::int64_t delay = hundredths(end - firstTime_) - hundredths(heldFrom_ - firstTime_);
  control.DelayTime = static_cast<int>(std::clamp<std::int64_t>(delay, 2, 65'535));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
      EGifPutImageDesc(gif_, box.x, box.y, box.width, box.height, false, nullptr) == GIF_ERROR) {
    fail(gif_->Error);
    return;
  }
  for (int y = box.y; y < box.y + box.height; ++y) {
    GifPixelType* row = held_.data() + static_cast<std::size_t>(y) * kScreenWidth + box.x;
    if (EGifPutLine(gif_, row, box.width) == GIF_ERROR) {
      fail(gif_->Error);
      return;
    }
  }
  written_ = held_;
  wroteOne_ = true;
}

std::string GifMovie::finish(std::int64_t time) {
  if (gif_ == nullptr) return failure_.empty() ? "the GIF was not opened" : failure_;
  if (started_) writeHeld(std::max(time, heldFrom_));
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (closed == GIF_ERROR) fail(error);
  if (!failure_.empty()) {
    file_.abandon();
    return failure_;
  }
  return file_.commit();
}

}  // namespace skyvolta
