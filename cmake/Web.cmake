# The browser build (Emscripten, WebAssembly with WebGL 2), configured by
# scripts/web.sh. Nothing here is fetched: the script prepares
#   ORV_WEB_DEPS/include   links to Debian's header-only libraries
#                          (nlohmann-json, glm, CLI11, stb, the GL registry
#                          header); the host's /usr/include itself must not be
#                          seen, its C library is not the browser's
#   ORV_SDL_SOURCE_DIR     SDL2's sources from Debian's source package
#   ORV_IMGUI_SOURCE_DIR   Dear ImGui's sources from Debian's source package

set(ORV_WEB_DEPS "" CACHE PATH "Folder of the browser build's header links (scripts/web.sh)")
set(ORV_SDL_SOURCE_DIR "" CACHE PATH "SDL2's sources (scripts/web.sh)")
set(ORV_IMGUI_SOURCE_DIR "" CACHE PATH "Dear ImGui's sources (scripts/web.sh)")
if(NOT IS_DIRECTORY "${ORV_WEB_DEPS}/include" OR NOT EXISTS "${ORV_SDL_SOURCE_DIR}/include/SDL.h"
   OR NOT EXISTS "${ORV_IMGUI_SOURCE_DIR}/imgui.cpp")
  message(FATAL_ERROR "the browser build is configured by scripts/web.sh (ORV_WEB_DEPS, "
                      "ORV_SDL_SOURCE_DIR and ORV_IMGUI_SOURCE_DIR are not set up)")
endif()
enable_language(C)  # SDL is C

add_library(orv_web_headers INTERFACE)
target_include_directories(orv_web_headers SYSTEM INTERFACE "${ORV_WEB_DEPS}/include")
add_library(nlohmann_json::nlohmann_json ALIAS orv_web_headers)
add_library(glm::glm ALIAS orv_web_headers)
# No worker threads in this build: the code that has them (the simulated ad
# network) runs on the frame instead.
add_library(Threads::Threads INTERFACE IMPORTED)

set(SDL_SOURCE_DIR "${ORV_SDL_SOURCE_DIR}")
include(cmake/WebSdl.cmake)
add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2
                    -sMAX_WEBGL_VERSION=2)

# Dear ImGui as Debian builds it: its font rasteriser and packer come from
# stb, whose implementations the front end compiles.
add_library(orv_imgui STATIC
  "${ORV_IMGUI_SOURCE_DIR}/imgui.cpp" "${ORV_IMGUI_SOURCE_DIR}/imgui_draw.cpp"
  "${ORV_IMGUI_SOURCE_DIR}/imgui_tables.cpp" "${ORV_IMGUI_SOURCE_DIR}/imgui_widgets.cpp")
target_include_directories(orv_imgui PUBLIC "${ORV_IMGUI_SOURCE_DIR}")
target_compile_definitions(orv_imgui PRIVATE
  IMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION "IMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>"
  IMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION "IMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>")
target_link_libraries(orv_imgui PRIVATE orv_web_headers)
target_compile_options(orv_imgui PRIVATE -w)
set(SDL2_FOUND ON)
set(OPENGL_FOUND ON)
set(IMGUI_INCLUDE_DIR "${ORV_IMGUI_SOURCE_DIR}")
set(IMGUI_LIBRARY orv_imgui)

# The engine throws and catches (bad data is an error, never a crash), so
# exceptions are on; Debian's prebuilt system libraries have them in the
# JavaScript-assisted form only.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page: our own shell, the data packed into one file, settings kept in
# IndexedDB. The data file holds the scenes, the configs and the HUD's font
# at the path the front end looks for it.
function(orv_web_executable target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html")
  set(data "${CMAKE_SOURCE_DIR}/data")
  set(font "/usr/share/fonts/truetype/dejavu")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS']" -sEXIT_RUNTIME=0
    # The runtime functions SDL's audio calls from its inline JavaScript.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/runtime-functions.json"
    -sMINIFY_HTML=0 "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
    "SHELL:--preload-file ${data}/scenes@/data/scenes"
    "SHELL:--preload-file ${data}/ads.json@/data/ads.json"
    "SHELL:--preload-file ${data}/build_settings.json@/data/build_settings.json"
    "SHELL:--preload-file ${font}/DejaVuSans.ttf@${font}/DejaVuSans.ttf"
    "SHELL:--preload-file ${font}/DejaVuSans-Bold.ttf@${font}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html")
  # Installable and playable offline: the manifest and the service worker.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DWEB_SOURCE=${CMAKE_SOURCE_DIR}/web
            -DWEB_OUT=$<TARGET_FILE_DIR:${target}> -P ${CMAKE_SOURCE_DIR}/cmake/WebOffline.cmake
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${CMAKE_SOURCE_DIR}/web/sw.js" "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest"
    "${CMAKE_SOURCE_DIR}/web/icon.svg")
endfunction()
