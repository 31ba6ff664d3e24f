# The libraries of the browser build, under the names the native build finds them by: SDL2 and
# Bullet from web/deps (Debian's source packages built for the web), OpenAL and GL ES from the
# compiler, and the header-only libraries straight from the machine's Debian packages. The header
# folders are linked one by one into the build tree, so the compiler never sees the machine's
# own system headers.
set(RUNGS_WEB_SDL2 "" CACHE PATH "SDL2 built for the web (web/deps prints it)")
set(RUNGS_WEB_BULLET "" CACHE PATH "Bullet built for the web (web/deps prints it)")
foreach(prefix RUNGS_WEB_SDL2 RUNGS_WEB_BULLET)
  if(NOT EXISTS "${${prefix}}/lib")
    message(FATAL_ERROR "${prefix} (\"${${prefix}}\") holds no library: run scripts/web, which builds them with web/deps")
  endif()
endforeach()

set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(dir glm nlohmann fmt)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/setup installs its Debian package")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
endforeach()

# Standard-library and extension headers the web's libraries lack (web/include says which).
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_SOURCE_DIR}/web/include ${web_headers})
# The game catches what its readers throw; the browser's own exception handling is the small one.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
add_compile_definitions(FMT_HEADER_ONLY)
# clang 14 warns at every coroutine that it found the traits under std::experimental, as web/include
# arranges.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Plain -I for SDL2: the compiler's own search path holds an old SDL.h that <SDL.h> would find first.
# zlib only writes pictures, which the browser does not (the render library's PNG writer is left out).
foreach(name glm nlohmann_json fmt bullet sdl2 epoxy openal zlib)
  add_library(rungs_web_${name} INTERFACE)
endforeach()
add_library(glm::glm ALIAS rungs_web_glm)
add_library(nlohmann_json::nlohmann_json ALIAS rungs_web_nlohmann_json)
add_library(fmt::fmt ALIAS rungs_web_fmt)
add_library(PkgConfig::BULLET ALIAS rungs_web_bullet)
target_include_directories(rungs_web_bullet SYSTEM INTERFACE ${RUNGS_WEB_BULLET}/include/bullet)
target_link_libraries(rungs_web_bullet INTERFACE
  ${RUNGS_WEB_BULLET}/lib/libBulletDynamics.a ${RUNGS_WEB_BULLET}/lib/libBulletCollision.a
  ${RUNGS_WEB_BULLET}/lib/libLinearMath.a)
add_library(PkgConfig::SDL2 ALIAS rungs_web_sdl2)
target_include_directories(rungs_web_sdl2 INTERFACE ${RUNGS_WEB_SDL2}/include ${RUNGS_WEB_SDL2}/include/SDL2)
target_link_libraries(rungs_web_sdl2 INTERFACE ${RUNGS_WEB_SDL2}/lib/libSDL2.a)
add_library(PkgConfig::EPOXY ALIAS rungs_web_epoxy)
add_library(PkgConfig::OPENAL ALIAS rungs_web_openal)
add_library(ZLIB::ZLIB ALIAS rungs_web_zlib)
target_link_libraries(rungs_web_openal INTERFACE openal)
# stb's headers hold its code; one web source compiles the parts the game uses.
add_library(stb STATIC ${CMAKE_CURRENT_SOURCE_DIR}/src/web/StbLibraries.cpp)
target_include_directories(stb SYSTEM PUBLIC /usr/include/stb)
