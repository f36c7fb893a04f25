#pragma once

#include <string>

#include <SDL.h>

namespace vk {

// SDL2, loaded the first time the window or a sound needs it, so that a run
// without either (headless, the tests of other folders) maps none of its
// libraries. The header gives the types and constants; every call goes
// through the pointers here, never to SDL's own symbols, so the program does
// not record the library as a need.
//
//   if (const SdlLibrary* sdl = SdlLibrary::load()) sdl->SDL_GetTicks();
//
// Each pointer has the name and type of the SDL function it stands for.
class SdlLibrary {
public:
#define VK_SDL_FUNCTIONS(X)                                                                                   \
    X(SDL_BuildAudioCVT)                                                                                      \
    X(SDL_CloseAudioDevice)                                                                                   \
    X(SDL_ConvertAudio)                                                                                       \
    X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                     \
    X(SDL_CreateWindow)                                                                                       \
    X(SDL_DestroyWindow)                                                                                      \
    X(SDL_FillRect)                                                                                           \
    X(SDL_FreeSurface)                                                                                        \
    X(SDL_FreeWAV)                                                                                            \
    X(SDL_GetClipboardText)                                                                                   \
    X(SDL_GetError)                                                                                           \
    X(SDL_GetWindowFlags)                                                                                     \
    X(SDL_GetWindowID)                                                                                        \
    X(SDL_GetWindowSurface)                                                                                   \
    X(SDL_HasClipboardText)                                                                                   \
    X(SDL_InitSubSystem)                                                                                      \
    X(SDL_LoadWAV_RW)                                                                                         \
    X(SDL_OpenAudioDevice)                                                                                    \
    X(SDL_PauseAudioDevice)                                                                                   \
    X(SDL_PollEvent)                                                                                          \
    X(SDL_PushEvent)                                                                                          \
    X(SDL_QueueAudio)                                                                                         \
    X(SDL_QuitSubSystem)                                                                                      \
    X(SDL_RWFromFile)                                                                                         \
    X(SDL_RegisterEvents)                                                                                     \
    X(SDL_SetClipboardText)                                                                                   \
    X(SDL_SetHint)                                                                                            \
    X(SDL_SetSurfaceBlendMode)                                                                                \
    X(SDL_SetSurfaceColorMod)                                                                                 \
    X(SDL_SetWindowSize)                                                                                      \
    X(SDL_ShowWindow)                                                                                         \
    X(SDL_StartTextInput)                                                                                     \
    X(SDL_StopTextInput)                                                                                      \
    X(SDL_UpdateWindowSurface)                                                                                \
    X(SDL_UpperBlitScaled)                                                                                    \
    X(SDL_WaitEventTimeout)                                                                                   \
    X(SDL_free)

#define VK_SDL_POINTER(name) decltype(&::name) name = nullptr;
    VK_SDL_FUNCTIONS(VK_SDL_POINTER)
#undef VK_SDL_POINTER

    // The library's file name, as the dynamic loader looks it up.
    static constexpr const char* kFileName = "libSDL2-2.0.so.0";

    // The library with every pointer set; nullptr when it cannot be loaded
    // or lacks a function, which the first failing call writes to the
    // standard error. Loaded once, kept to the end of the process. Thread-safe.
    static const SdlLibrary* load();

    // Loads `file` and resolves every function from it; nullptr and the
    // reason in `error` when it cannot.
    static const SdlLibrary* loadFrom(const char* file, std::string& error);

    // Another function of the library, by name (nullptr when it has none),
    // for a caller that includes the header that declares it.
    void* symbol(const char* name) const;

private:
    SdlLibrary() = default;
    void* handle_ = nullptr;
};

} // namespace vk
