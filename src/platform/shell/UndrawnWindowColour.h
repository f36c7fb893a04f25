#pragma once

struct SDL_Window;

namespace vk {

class SdlLibrary;

// What a desktop window shows where nothing has been drawn into it yet: on
// X11 a window shows whatever the screen held there (often black) until
// its program draws; with `white` the server paints it white (the app's
// launch background) the moment it is mapped, with no gap. Without white,
// the server paints nothing, so that an uncovered part of a window shows
// no flash before the program draws it again. Does nothing on any other
// window system.
void setUndrawnWindowColour(const SdlLibrary& sdl, SDL_Window* window, bool white);

} // namespace vk
