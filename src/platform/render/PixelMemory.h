#pragma once

#include <cstddef>

typedef struct _cairo_surface cairo_surface_t;

namespace vk {

// Where pictures keep their pixels.
class PixelMemory {
public:
    // Pictures of at least this many bytes (a large part of the screen) get
    // pages of their own, given back to the system the moment the picture
    // goes; smaller ones come from the heap like any allocation.
    static constexpr std::size_t kOwnPagesBytes = std::size_t(1) << 20;

    // A cleared ARGB32 surface of `width` x `height` pixels, or nullptr when
    // it cannot be made. The heap keeps what is freed for reuse, so a large
    // picture on it would keep its pages held by whatever small allocation
    // lands beside it once it goes.
    static cairo_surface_t* newSurface(int width, int height);

    // How many surfaces have had pages of their own so far in this process
    // (any thread): the screen-sized pictures the app has drawn.
    static std::size_t ownPagesSurfacesMade();
};

} // namespace vk
