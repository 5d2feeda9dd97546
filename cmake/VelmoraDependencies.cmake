# The Debian packages that scripts/install-deps.sh installs, found once for every target.
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(assimp REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(SPIRV_CROSS REQUIRED IMPORTED_TARGET spirv-cross-c-shared)
# Image decoders written for files from anywhere: CRCs checked, damage reported.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)

# Debian's libshaderc.so has unresolved glslang symbols; the combined static library
# linked with glslang's static parts is the combination that works. glslang's default limits
# serve the HLSL compiler's own glslang pass.
add_library(velmora_shaderc INTERFACE)
target_link_libraries(velmora_shaderc INTERFACE
    shaderc_combined glslang glslang-default-resource-limits MachineIndependent OSDependent GenericCodeGen
    OGLCompiler SPIRV SPIRV-Tools-opt SPIRV-Tools pthread)

add_library(velmora_stb INTERFACE)
target_include_directories(velmora_stb INTERFACE /usr/include/stb)
target_link_libraries(velmora_stb INTERFACE stb)

# The framework calls the wide Win32 entry points and takes the system's resource names
# (IDI_APPLICATION, IDC_ARROW) as wide strings: a Unicode build, as the Windows build is.
add_compile_definitions(UNICODE _UNICODE)
