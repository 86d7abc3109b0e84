# Compiling for WebAssembly with Debian's Emscripten, for the web page.
# Emscripten's compiler runs under Node.js and needs its modules.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# The libraries that scripts/wasm-deps.sh builds (FreeType, libpng, zlib).
if(FONT_TOOLS_WASM_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${FONT_TOOLS_WASM_DEPS})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FONT_TOOLS_WASM_DEPS)
