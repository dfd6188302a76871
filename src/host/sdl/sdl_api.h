// SDL2, loaded when a window or SDL's sound is first wanted rather than linked: a headless run, a recording
// or the terminal display never pay at start for SDL and the forty-odd libraries it brings. Include this
// in place of SDL's headers; the SDL functions named below then go through pointers that sdl_load fills.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>

// Every SDL function mode13 calls (SDL_BlitSurface is SDL_UpperBlit).
#define MODE13_SDL_FUNCTIONS(F) \
  F(SDL_CloseAudioDevice) \
  F(SDL_CreateRGBSurfaceWithFormat) \
  F(SDL_CreateRenderer) \
  F(SDL_CreateTexture) \
  F(SDL_CreateWindow) \
  F(SDL_DestroyRenderer) \
  F(SDL_DestroyTexture) \
  F(SDL_DestroyWindow) \
  F(SDL_FillRect) \
  F(SDL_FreeSurface) \
  F(SDL_GL_GetProcAddress) \
  F(SDL_GetCurrentVideoDriver) \
  F(SDL_GetDisplayBounds) \
  F(SDL_GetDisplayUsableBounds) \
  F(SDL_GetError) \
  F(SDL_GetHint) \
  F(SDL_GetRendererInfo) \
  F(SDL_GetRendererOutputSize) \
  F(SDL_GetWindowDisplayIndex) \
  F(SDL_GetWindowFlags) \
  F(SDL_GetWindowPosition) \
  F(SDL_GetWindowSize) \
  F(SDL_GetWindowSurface) \
  F(SDL_GetWindowWMInfo) \
  F(SDL_HasEvents) \
  F(SDL_HideWindow) \
  F(SDL_InitSubSystem) \
  F(SDL_LockSurface) \
  F(SDL_LockTexture) \
  F(SDL_LogSetOutputFunction) \
  F(SDL_MapRGB) \
  F(SDL_OpenAudioDevice) \
  F(SDL_PauseAudioDevice) \
  F(SDL_PollEvent) \
  F(SDL_QuitSubSystem) \
  F(SDL_RenderClear) \
  F(SDL_RenderCopy) \
  F(SDL_RenderPresent) \
  F(SDL_SetError) \
  F(SDL_SetHint) \
  F(SDL_SetRenderDrawColor) \
  F(SDL_SetRenderTarget) \
  F(SDL_SetTextureBlendMode) \
  F(SDL_SetTextureScaleMode) \
  F(SDL_SetWindowBordered) \
  F(SDL_SetWindowFullscreen) \
  F(SDL_SetWindowIcon) \
  F(SDL_SetWindowMinimumSize) \
  F(SDL_SetWindowPosition) \
  F(SDL_SetWindowSize) \
  F(SDL_SetWindowTitle) \
  F(SDL_ShowCursor) \
  F(SDL_ShowWindow) \
  F(SDL_TLSCleanup) \
  F(SDL_UnlockSurface) \
  F(SDL_UnlockTexture) \
  F(SDL_UpdateTexture) \
  F(SDL_UpdateWindowSurface) \
  F(SDL_UpperBlit)

// Holds one function pointer for each entry of the list above, under the function's own name. A
// new SDL function needs two edits, an entry in the list and a #define below. With only the
// #define the code does not compile, as the member is missing; with only the entry, calls still
// name SDL's own function and need it at link time.
struct sdl_library {
// F(SDL_PollEvent) becomes decltype(&::SDL_PollEvent) SDL_PollEvent; so each pointer takes its
// exact type from the prototype in SDL's header. The operand of decltype is never evaluated, so
// naming the function here leaves nothing for the linker to find. The :: picks the global function
// rather than the member of the same name.
#define MODE13_SDL_POINTER(name) decltype(&::name) name;
  // Has to be expanded before the #defines below: after them each name would turn into
  // sdl_lib.name, which cannot declare a member.
  MODE13_SDL_FUNCTIONS(MODE13_SDL_POINTER)
#undef MODE13_SDL_POINTER
};
// The one table that all callers share. Its pointers may be used only once sdl_load has returned
// true, which is why sdl_open in the sound device calls sdl_load before anything else, even before
// it quiets SDL's log.
extern sdl_library sdl_lib;

// Loads SDL the first time (later calls give the first answer): false if it cannot, with why in *why.
bool sdl_load(const char **why);

#ifndef MODE13_SDL_LOADER
// SDL_PollEvent(&e) becomes sdl_lib.SDL_PollEvent(&e); the preprocessor does not expand a name
// again inside its own expansion, so it stops there. The lines are written out because a macro
// cannot produce a #define. A source that defines MODE13_SDL_LOADER before the include keeps the
// plain names.
#define SDL_CloseAudioDevice sdl_lib.SDL_CloseAudioDevice
#define SDL_CreateRGBSurfaceWithFormat sdl_lib.SDL_CreateRGBSurfaceWithFormat
#define SDL_CreateRenderer sdl_lib.SDL_CreateRenderer
#define SDL_CreateTexture sdl_lib.SDL_CreateTexture
#define SDL_CreateWindow sdl_lib.SDL_CreateWindow
#define SDL_DestroyRenderer sdl_lib.SDL_DestroyRenderer
#define SDL_DestroyTexture sdl_lib.SDL_DestroyTexture
#define SDL_DestroyWindow sdl_lib.SDL_DestroyWindow
#define SDL_FillRect sdl_lib.SDL_FillRect
#define SDL_FreeSurface sdl_lib.SDL_FreeSurface
#define SDL_GL_GetProcAddress sdl_lib.SDL_GL_GetProcAddress
#define SDL_GetCurrentVideoDriver sdl_lib.SDL_GetCurrentVideoDriver
#define SDL_GetDisplayBounds sdl_lib.SDL_GetDisplayBounds
#define SDL_GetDisplayUsableBounds sdl_lib.SDL_GetDisplayUsableBounds
// This too goes through the table, so it cannot explain a failed sdl_load; that reason comes
// through why.
#define SDL_GetError sdl_lib.SDL_GetError
#define SDL_GetHint sdl_lib.SDL_GetHint
#define SDL_GetRendererInfo sdl_lib.SDL_GetRendererInfo
#define SDL_GetRendererOutputSize sdl_lib.SDL_GetRendererOutputSize
#define SDL_GetWindowDisplayIndex sdl_lib.SDL_GetWindowDisplayIndex
#define SDL_GetWindowFlags sdl_lib.SDL_GetWindowFlags
#define SDL_GetWindowPosition sdl_lib.SDL_GetWindowPosition
#define SDL_GetWindowSize sdl_lib.SDL_GetWindowSize
#define SDL_GetWindowSurface sdl_lib.SDL_GetWindowSurface
#define SDL_GetWindowWMInfo sdl_lib.SDL_GetWindowWMInfo
#define SDL_HasEvents sdl_lib.SDL_HasEvents
#define SDL_HideWindow sdl_lib.SDL_HideWindow
// SDL counts these calls for each subsystem, so each success needs one SDL_QuitSubSystem, as the
// sound device does on close and when the device will not open.
#define SDL_InitSubSystem sdl_lib.SDL_InitSubSystem
#define SDL_LockSurface sdl_lib.SDL_LockSurface
#define SDL_LockTexture sdl_lib.SDL_LockTexture
#define SDL_LogSetOutputFunction sdl_lib.SDL_LogSetOutputFunction
#define SDL_MapRGB sdl_lib.SDL_MapRGB
#define SDL_OpenAudioDevice sdl_lib.SDL_OpenAudioDevice
#define SDL_PauseAudioDevice sdl_lib.SDL_PauseAudioDevice
#define SDL_PollEvent sdl_lib.SDL_PollEvent
#define SDL_QuitSubSystem sdl_lib.SDL_QuitSubSystem
#define SDL_RenderClear sdl_lib.SDL_RenderClear
#define SDL_RenderCopy sdl_lib.SDL_RenderCopy
#define SDL_RenderPresent sdl_lib.SDL_RenderPresent
#define SDL_SetError sdl_lib.SDL_SetError
#define SDL_SetHint sdl_lib.SDL_SetHint
#define SDL_SetRenderDrawColor sdl_lib.SDL_SetRenderDrawColor
#define SDL_SetRenderTarget sdl_lib.SDL_SetRenderTarget
#define SDL_SetTextureBlendMode sdl_lib.SDL_SetTextureBlendMode
#define SDL_SetTextureScaleMode sdl_lib.SDL_SetTextureScaleMode
#define SDL_SetWindowBordered sdl_lib.SDL_SetWindowBordered
#define SDL_SetWindowFullscreen sdl_lib.SDL_SetWindowFullscreen
#define SDL_SetWindowIcon sdl_lib.SDL_SetWindowIcon
#define SDL_SetWindowMinimumSize sdl_lib.SDL_SetWindowMinimumSize
#define SDL_SetWindowPosition sdl_lib.SDL_SetWindowPosition
#define SDL_SetWindowSize sdl_lib.SDL_SetWindowSize
#define SDL_SetWindowTitle sdl_lib.SDL_SetWindowTitle
#define SDL_ShowCursor sdl_lib.SDL_ShowCursor
#define SDL_ShowWindow sdl_lib.SDL_ShowWindow
#define SDL_TLSCleanup sdl_lib.SDL_TLSCleanup
#define SDL_UnlockSurface sdl_lib.SDL_UnlockSurface
#define SDL_UnlockTexture sdl_lib.SDL_UnlockTexture
#define SDL_UpdateTexture sdl_lib.SDL_UpdateTexture
#define SDL_UpdateWindowSurface sdl_lib.SDL_UpdateWindowSurface
// SDL's header defines SDL_BlitSurface as SDL_UpperBlit, so a blit under either name ends at this
// pointer.
#define SDL_UpperBlit sdl_lib.SDL_UpperBlit
#endif
