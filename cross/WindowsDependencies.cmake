# What the Windows build takes from outside the compiler: Assimp as cross-built by
# cross/build-assimp.sh (VELMORA_ASSIMP_PREFIX), and stb's header. The system's own Win32,
# Direct3D 11, DXGI and HLSL compiler libraries come with the compiler.
set(VELMORA_ASSIMP_PREFIX "" CACHE PATH "Install prefix of the Windows build of Assimp")
if(NOT VELMORA_ASSIMP_PREFIX)
    message(FATAL_ERROR "Set VELMORA_ASSIMP_PREFIX to the Assimp that cross/build-assimp.sh installed")
endif()
# That Assimp is built without the draco decoder; its package file still asks for one.
set(draco_DIR ${CMAKE_BINARY_DIR}/no-draco)
file(WRITE ${draco_DIR}/dracoConfig.cmake "# draco is not part of the Windows build\n")
find_package(assimp REQUIRED PATHS ${VELMORA_ASSIMP_PREFIX} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
# Its minizip sits next to it and is named without a path.
set_property(TARGET assimp::assimp APPEND PROPERTY INTERFACE_LINK_DIRECTORIES ${VELMORA_ASSIMP_PREFIX}/lib)

# stb is header-only; the image decoder compiles its implementation in.
add_library(velmora_stb INTERFACE)
target_include_directories(velmora_stb SYSTEM INTERFACE /usr/include/stb)

# The framework calls the wide Win32 entry points and takes the system's resource names
# (IDI_APPLICATION, IDC_ARROW) as wide strings: a Unicode build, as Visual Studio makes by default.
add_compile_definitions(UNICODE _UNICODE)
