#pragma once
// Drawing a window that is on screen into a picture of thumbnail size, and the test that tells
// a real picture from a black one.

#include <optional>
#include <string>

#include "imaging/image.h"
#include "imaging/thumbnail.h"
#include "window_model/window_model_roles.h"

namespace nimbradock::wm {

// Whether copying the window's DC may stand in for printing it.
enum class CopyFallback { Allowed, NotAllowed };

// The part of a window of size `window_size` that shows: the visible frame relative to the
// window rectangle, kept inside the window and at least 16 pixels each way. The whole window
// when the frame is unknown or empty; nothing when the frame ends too close to the window's
// right or bottom edge for 16 pixels to fit.
std::optional<os::Rect> visible_crop(const os::Rect& window, const std::optional<os::Rect>& frame);

// Prints the window (or copies its DC, when allowed and printing fails), cuts away the
// invisible borders and scales it down to fit the box. Nothing for windows smaller than
// 32 x 32 and on any failure.
std::optional<imaging::RgbImage> direct_capture(
    const WindowModelRoles& desktop, os::WindowHandle window, imaging::ThumbnailBox box, CopyFallback fallback);

// The picture as a "data:image/jpeg;base64," URL of thumbnail quality; nothing when it cannot
// be encoded (a picture shorter than its size says, for one).
std::optional<std::string> encode_thumbnail(const imaging::RgbImage& picture);

// Rejects pictures that are black or nearly so: fewer than 1 % of a grid of samples over the
// middle of the picture has any channel of 7 or more.
bool has_visible_content(const imaging::RgbImage& picture);

} // namespace nimbradock::wm
