# The browser build (emscripten): the libraries come from GLOAM_WEB_PREFIX, which scripts/web-libs
# builds from Debian's source packages, under the same target names the desktop build finds with
# find_package and pkg-config, so the rest of the build is one for both.
set(GLOAM_WEB_PREFIX "$ENV{GLOAM_WEB_PREFIX}" CACHE PATH "The web build's libraries (scripts/web-libs)")
if(NOT GLOAM_WEB_PREFIX OR NOT EXISTS "${GLOAM_WEB_PREFIX}/versions.txt")
  message(FATAL_ERROR "GLOAM_WEB_PREFIX (\"${GLOAM_WEB_PREFIX}\") is not a folder that scripts/web-libs made: "
                      "build the browser version with scripts/web")
endif()

# The sources of each library compiled a few at a time in one unit: the web stage of CI compiles
# the whole game a second time, with a compiler that reads the same headers for every file. A
# source whose file-local names clash with a neighbour's ("redefinition of ...") is compiled alone.
# The painted images (engine/art) are each a file of small local helpers: all compiled alone.
set(CMAKE_UNITY_BUILD ON)
file(GLOB web_art_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/engine/art/*.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/engine/scene/loader.cpp
                            ${CMAKE_SOURCE_DIR}/src/game/menus/PauseMenuController.cpp
                            ${CMAKE_SOURCE_DIR}/src/engine/app/pad_hud.cpp ${web_art_sources}
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# Every library of the game, and everything linked into the page, handles exceptions natively.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# libc++ 13 has only the experimental coroutine types (platform/compat/coroutine.h), which clang 14
# warns at every co_await that LLVM 15 will drop.
add_compile_options(-Wno-deprecated-experimental-coroutine)

function(gloam_web_library target)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(incs)
  foreach(i ${L_INCLUDES})
    list(APPEND incs ${GLOAM_WEB_PREFIX}/include/${i})
  endforeach()
  set(libs)
  foreach(l ${L_LIBS})
    list(APPEND libs ${GLOAM_WEB_PREFIX}/lib/lib${l}.a)
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${incs}"
                                             INTERFACE_LINK_LIBRARIES "${libs};${L_OPTIONS}")
endfunction()

gloam_web_library(SQLite::SQLite3 INCLUDES . LIBS sqlite3)
gloam_web_library(nlohmann_json::nlohmann_json INCLUDES .)
gloam_web_library(PkgConfig::STB INCLUDES stb LIBS stb_tinygltf)
gloam_web_library(PkgConfig::TINYGLTF INCLUDES . LIBS stb_tinygltf)
gloam_web_library(PkgConfig::SNDFILE INCLUDES . LIBS sndfile)
gloam_web_library(PkgConfig::OPENAL INCLUDES . OPTIONS -lopenal)  # emscripten's own, over WebAudio
gloam_web_library(PkgConfig::FREETYPE INCLUDES freetype2 LIBS freetype)
# SDL2's headers ahead of emscripten's own SDL (version 1) headers, which come as system headers
gloam_web_library(SDL2::SDL2 LIBS SDL2)
set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_COMPILE_OPTIONS -I${GLOAM_WEB_PREFIX}/include/SDL2)
gloam_web_library(Threads::Threads)  # one thread: nothing to link
# GL is emscripten's WebGL 2 library, linked by default
gloam_web_library(PkgConfig::EPOXY OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
gloam_web_library(PkgConfig::FONTCONFIG)
set(BULLET_INCLUDE_DIRS ${GLOAM_WEB_PREFIX}/include/bullet)
set(BULLET_LIBRARIES ${GLOAM_WEB_PREFIX}/lib/libBulletDynamics.a ${GLOAM_WEB_PREFIX}/lib/libBulletCollision.a
                     ${GLOAM_WEB_PREFIX}/lib/libLinearMath.a)

# The front end of the page replaces the desktop's window.
set(GLOAM_FRONT_END_SKIPPED ${CMAKE_SOURCE_DIR}/src/engine/app/desktop.cpp)

# Node runs the test programs (and CTest's discovery of their tests).
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch CACHE STRING "" FORCE)

# The page's program: gloam.js and gloam.wasm; the assets come in a package of their own that
# scripts/web makes (gloam.data), and the page (scripts/web/index.html) loads the three.
function(gloam_web_program target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sTOTAL_STACK=1MB
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    -sEXIT_RUNTIME=0
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,ccall,addRunDependency,removeRunDependency]
    -sEXPORTED_FUNCTIONS=[_main]
    -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=1)
endfunction()
