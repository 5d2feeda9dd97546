# pkg-config files velmora-<name>.pc for the installed libraries, relocatable (the prefix is
# found from the file's own folder). A static library's users link everything below it, so its
# dependencies are public there; a shared library keeps them private.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_prefix /${pc_dir} /)
string(REGEX REPLACE "/$" "" pc_prefix ${pc_prefix})

# The linker flags of a target that names plain system libraries.
function(velmora_link_flags target out)
    get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
    list(TRANSFORM libraries PREPEND -l)
    list(JOIN libraries " " flags)
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

# velmora_pkg_config(<name> DESCRIPTION <text> [LIBRARY] [HEADERS]
#                    [REQUIRES <packages...>] [LINK_REQUIRES <packages...>] [LINK_FLAGS <flags>])
# REQUIRES are packages whose headers the library's headers include; LINK_REQUIRES and
# LINK_FLAGS are only needed to link it.
function(velmora_pkg_config name)
    cmake_parse_arguments(ARG "LIBRARY;HEADERS" "DESCRIPTION;LINK_FLAGS" "REQUIRES;LINK_REQUIRES" ${ARGN})
    set(pc_name ${name})
    set(pc_description ${ARG_DESCRIPTION})
    set(pc_cflags)
    if(ARG_HEADERS)
        set(pc_cflags "-I\${includedir}/velmora/${name}")
    endif()
    set(pc_libs)
    if(ARG_LIBRARY)
        set(pc_libs "-L\${libdir} -lvelmora_${name}")
    endif()
    set(requires ${ARG_REQUIRES})
    set(pc_requires_private)
    set(pc_libs_private)
    if(BUILD_SHARED_LIBS)
        list(JOIN ARG_LINK_REQUIRES " " pc_requires_private)
        set(pc_libs_private "${ARG_LINK_FLAGS}")
    else()
        list(APPEND requires ${ARG_LINK_REQUIRES})
        string(STRIP "${pc_libs} ${ARG_LINK_FLAGS}" pc_libs)
    endif()
    list(JOIN requires " " pc_requires)
    set(file ${PROJECT_BINARY_DIR}/pkgconfig/velmora-${name}.pc)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/velmora.pc.in ${file} @ONLY)
    install(FILES ${file} DESTINATION ${pc_dir})
endfunction()

velmora_link_flags(velmora_shaderc shaderc_flags)

velmora_pkg_config(win32 DESCRIPTION "Win32 windows, messages and kernel services over SDL2" LIBRARY HEADERS
    LINK_REQUIRES sdl2)
velmora_pkg_config(win32_main DESCRIPTION "The entry of a windowed program: main calls WinMain" LIBRARY
    REQUIRES velmora-win32)
velmora_pkg_config(xnamath DESCRIPTION "The XNA Math vector and matrix kit" HEADERS)
velmora_pkg_config(dxerr DESCRIPTION "DirectX error names and the failure trace" LIBRARY HEADERS
    REQUIRES velmora-win32)
velmora_pkg_config(files DESCRIPTION "Bounded reading of untrusted files" LIBRARY)
velmora_pkg_config(hlsl DESCRIPTION "HLSL compiler for the Direct3D 11 stand-in" LIBRARY
    LINK_REQUIRES velmora-files spirv-cross-c-shared LINK_FLAGS "${shaderc_flags}")
velmora_pkg_config(d3d11 DESCRIPTION "Direct3D 11 and DXGI on OpenGL 4.5" LIBRARY HEADERS
    REQUIRES velmora-win32 LINK_REQUIRES velmora-hlsl epoxy sdl2)
velmora_pkg_config(d3dcompiler DESCRIPTION "Direct3D's HLSL compiler interface" LIBRARY HEADERS
    REQUIRES velmora-d3d11 LINK_REQUIRES velmora-hlsl velmora-files)
velmora_pkg_config(d3dx11 DESCRIPTION "D3DX11 shader compilation and textures from files" LIBRARY HEADERS
    REQUIRES velmora-d3d11 LINK_REQUIRES velmora-d3dcompiler velmora-files libpng libturbojpeg)
velmora_pkg_config(objreader DESCRIPTION "Wavefront OBJ and MTL reader" LIBRARY HEADERS LINK_REQUIRES velmora-files)
velmora_pkg_config(imgui DESCRIPTION "Dear ImGui's Win32 and Direct3D 11 backends" LIBRARY
    REQUIRES imgui velmora-d3d11 velmora-win32)
velmora_pkg_config(framework DESCRIPTION "Velmora's Direct3D 11 rendering framework" LIBRARY HEADERS
    REQUIRES velmora-d3dx11 velmora-d3d11 velmora-dxerr velmora-xnamath velmora-win32 velmora-objreader assimp
    LINK_REQUIRES velmora-imgui)
