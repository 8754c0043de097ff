# The web version, configured with emcmake (see web/build.sh): the same engine, game
# and scenes compiled to WebAssembly, linked to freekick.js + freekick.wasm with the
# resources packed into freekick.data.  The libraries come from web/deps.sh.
set(FK_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "libraries built by web/deps.sh")
set(FK_WEB_RESOURCES "" CACHE PATH "resources written by the desktop asset generators")
set(FK_WEB_HEADERS "" CACHE PATH "folder holding glm/, fmt/, nlohmann/ and stb/ headers")
if(NOT FK_WEB_RESOURCES OR NOT EXISTS "${FK_WEB_RESOURCES}")
  message(FATAL_ERROR "FK_WEB_RESOURCES must name the generated resources folder")
endif()

set(CMAKE_EXECUTABLE_SUFFIX ".js")
add_compile_options(-fexceptions)
# clang 14 finds the coroutine machinery through web/compat/coroutine and says it is going away.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

file(GLOB_RECURSE FK_WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/match/*.cpp ${CMAKE_SOURCE_DIR}/flow/*.cpp
  ${CMAKE_SOURCE_DIR}/ads/*.cpp ${CMAKE_SOURCE_DIR}/scenes/*.cpp ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/web/src/*.cpp)
# The browser has its own window and frame loop.
list(REMOVE_ITEM FK_WEB_SOURCES ${CMAKE_SOURCE_DIR}/app/WindowFront.cpp ${CMAKE_SOURCE_DIR}/engine/window/Window.cpp)

add_executable(freekick ${FK_WEB_SOURCES})
target_include_directories(freekick BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/web/compat)
target_include_directories(freekick PRIVATE ${CMAKE_SOURCE_DIR}
  ${FK_WEB_DEPS}/include ${FK_WEB_DEPS}/include/SDL2 ${FK_WEB_DEPS}/include/bullet ${FK_WEB_DEPS}/include/imgui)
target_include_directories(freekick SYSTEM PRIVATE ${FK_WEB_HEADERS} ${FK_WEB_HEADERS}/stb)
target_compile_definitions(freekick PRIVATE FK_RESOURCE_DIR="/resources" FK_GLES=1 IMGUI_IMPL_OPENGL_ES3=1
  GLM_FORCE_XYZW_ONLY=1 GLM_ENABLE_EXPERIMENTAL=1 FMT_HEADER_ONLY=1)
target_link_libraries(freekick PRIVATE
  ${FK_WEB_DEPS}/lib/libimgui.a ${FK_WEB_DEPS}/lib/libSDL2.a
  ${FK_WEB_DEPS}/lib/libBulletDynamics.a ${FK_WEB_DEPS}/lib/libBulletCollision.a ${FK_WEB_DEPS}/lib/libLinearMath.a
  ${FK_WEB_DEPS}/lib/libsqlite3.a openal idbfs.js)

# The font the desktop finds among the system's fonts goes along at the same path.
set(FK_WEB_PACK "${FK_WEB_RESOURCES}@/resources")
foreach(f /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
          /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf)
  if(EXISTS ${f})
    list(APPEND FK_WEB_PACK "${f}@${f}")
    break()
  endif()
endforeach()
set(FK_WEB_LINK
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sMAXIMUM_MEMORY=268435456 -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall -sINVOKE_RUN=0 -sTOTAL_STACK=1048576
  "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js")
foreach(p ${FK_WEB_PACK})
  list(APPEND FK_WEB_LINK "--preload-file=${p}")
endforeach()
target_link_options(freekick PRIVATE ${FK_WEB_LINK})
set_property(TARGET freekick APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)

# The packed resources are part of the link: a changed file packs them again.
file(GLOB_RECURSE FK_WEB_RESOURCE_FILES ${FK_WEB_RESOURCES}/*)
set_property(TARGET freekick APPEND PROPERTY LINK_DEPENDS ${FK_WEB_RESOURCE_FILES} ${FK_WEB_RESOURCES}/../manifest.txt)

# A reference page for the bench (web/minimal-imgui.html): SDL2, a WebGL 2 clear and one
# Dear ImGui window through ImGui's own GL back end.  The bench's baseline is
# web/minimal.html, which needs no build.
add_executable(minimal_imgui ${CMAKE_SOURCE_DIR}/web/bench/minimal_imgui.cpp)
target_include_directories(minimal_imgui PRIVATE ${FK_WEB_DEPS}/include/SDL2 ${FK_WEB_DEPS}/include/imgui)
target_compile_definitions(minimal_imgui PRIVATE IMGUI_IMPL_OPENGL_ES3=1)
target_link_libraries(minimal_imgui PRIVATE ${FK_WEB_DEPS}/lib/libimgui.a ${FK_WEB_DEPS}/lib/libSDL2.a)
target_link_options(minimal_imgui PRIVATE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web -sEXIT_RUNTIME=0)

# The stand-ins of web/compat, checked with node by web/test/run.sh.
add_executable(compat_test ${CMAKE_SOURCE_DIR}/web/test/compat_test.cpp)
target_include_directories(compat_test BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/web/compat)
target_link_options(compat_test PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)
