# SDL2 for the browser build, compiled from Debian's source package as part of
# the game's own build. SDL's CMake spends minutes probing a compiler whose
# answers are known: SDL 2.26 ships a fixed configuration header for
# Emscripten (include/SDL_config_emscripten.h, picked by SDL_config.h), so
# this list only names the sources that configuration asks for: the
# portable core, the browser's drivers (video, audio, joystick, power,
# file system, locale, URL opening), the disk and dummy audio drivers it
# also lists, the dummy haptic and sensor drivers, dlopen, the Unix timer and
# the generic (thread-less) threads.
#
# Gives SDL2::SDL2 (SDL_SOURCE_DIR: the unpacked source package).

set(sdl "${SDL_SOURCE_DIR}/src")
file(GLOB orv_sdl_sources
  "${sdl}/*.c" "${sdl}/atomic/*.c" "${sdl}/audio/*.c" "${sdl}/cpuinfo/*.c" "${sdl}/dynapi/*.c"
  "${sdl}/events/*.c" "${sdl}/file/*.c" "${sdl}/joystick/*.c" "${sdl}/haptic/*.c"
  "${sdl}/hidapi/*.c" "${sdl}/libm/*.c" "${sdl}/locale/*.c" "${sdl}/misc/*.c" "${sdl}/power/*.c"
  "${sdl}/render/*.c" "${sdl}/render/*/*.c" "${sdl}/sensor/*.c" "${sdl}/stdlib/*.c"
  "${sdl}/thread/*.c" "${sdl}/timer/*.c" "${sdl}/video/*.c" "${sdl}/video/yuv2rgb/*.c"
  # what SDL_config_emscripten.h enables
  "${sdl}/audio/emscripten/*.c" "${sdl}/audio/disk/*.c" "${sdl}/audio/dummy/*.c"
  "${sdl}/filesystem/emscripten/*.c" "${sdl}/joystick/emscripten/*.c"
  "${sdl}/locale/emscripten/*.c" "${sdl}/misc/emscripten/*.c" "${sdl}/power/emscripten/*.c"
  "${sdl}/video/emscripten/*.c" "${sdl}/haptic/dummy/*.c" "${sdl}/sensor/dummy/*.c"
  "${sdl}/loadso/dlopen/*.c" "${sdl}/timer/unix/*.c" "${sdl}/thread/generic/*.c")
if(NOT orv_sdl_sources OR NOT EXISTS "${SDL_SOURCE_DIR}/include/SDL_config_emscripten.h")
  message(FATAL_ERROR "${SDL_SOURCE_DIR} is not an SDL 2 source with an Emscripten configuration")
endif()

add_library(orv_sdl2 STATIC ${orv_sdl_sources})
target_include_directories(orv_sdl2 PRIVATE "${SDL_SOURCE_DIR}/include")
target_compile_definitions(orv_sdl2 PRIVATE SDL_STATIC_LIB)
# SDL's own code, not ours: its warnings are not ours to fix.
target_compile_options(orv_sdl2 PRIVATE -w -fno-strict-aliasing)
set_target_properties(orv_sdl2 PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)

# The game includes <SDL2/SDL.h>: the headers through a folder named SDL2.
set(orv_sdl_include "${CMAKE_BINARY_DIR}/sdl-include")
file(MAKE_DIRECTORY "${orv_sdl_include}")
file(CREATE_LINK "${SDL_SOURCE_DIR}/include" "${orv_sdl_include}/SDL2" SYMBOLIC)
add_library(SDL2::SDL2 ALIAS orv_sdl2)
target_include_directories(orv_sdl2 SYSTEM INTERFACE "${orv_sdl_include}" "${SDL_SOURCE_DIR}/include")
