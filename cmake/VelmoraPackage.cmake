# Velmora for other programs: every library as Velmora::<name>, the same name through
# add_subdirectory and through find_package(Velmora) after an install; headers installed under
# include/velmora/<name>/ so that <windows.h> and <d3d11.h> never shadow anything in
# /usr/include; an exported CMake configuration; and pkg-config files (not for Windows).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELMORA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmora)

# velmora_package(<target> <name> [HEADERS <files...>])
# Names <target> Velmora::<name> and installs it into the export set. HEADERS go to
# include/velmora/<name>/, which the installed target then puts on its users' include path.
function(velmora_package target name)
    cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
    add_library(Velmora::${name} ALIAS ${target})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        # The installed libraries find each other next to themselves.
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
    set(includes)
    if(ARG_HEADERS)
        set(header_dir ${CMAKE_INSTALL_INCLUDEDIR}/velmora/${name})
        install(FILES ${ARG_HEADERS} DESTINATION ${header_dir})
        set(includes INCLUDES DESTINATION ${header_dir})
    endif()
    install(TARGETS ${target} EXPORT VelmoraTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ${includes})
endfunction()

set(platform_dir ${PROJECT_SOURCE_DIR}/platform)
set(framework_dir ${PROJECT_SOURCE_DIR}/framework)
# Listed again at every build, so that a header added to the kit since the last configure is installed.
file(GLOB xnamath_headers CONFIGURE_DEPENDS ${platform_dir}/xnamath/include/*.h)
file(GLOB dxerr_headers ${platform_dir}/dxerr/include/*.h)
file(GLOB d3dx11_headers ${platform_dir}/d3dx11/include/*.h)
file(GLOB objreader_headers ${framework_dir}/modelobj*.h ${framework_dir}/obj_scanner.h)
file(GLOB framework_headers ${framework_dir}/*.h)
list(REMOVE_ITEM framework_headers ${objreader_headers})

if(WIN32)
    # The system's own headers and libraries; the targets only name the libraries.
    velmora_package(velmora_win32 win32)
else()
    file(GLOB win32_headers ${platform_dir}/win32/include/*.h)
    file(GLOB d3d11_headers ${platform_dir}/d3d11/include/*.h)
    file(GLOB d3dcompiler_headers ${platform_dir}/d3dcompiler/include/*.h)
    velmora_package(velmora_win32 win32 HEADERS ${win32_headers})
    # The headers use C++17 (inline variables), which not every compiler chooses by default.
    target_compile_features(velmora_win32 PUBLIC cxx_std_17)
    velmora_package(velmora_d3d11 d3d11 HEADERS ${d3d11_headers})
    velmora_package(velmora_d3dcompiler d3dcompiler HEADERS ${d3dcompiler_headers})
    # Parts of the stand-ins that static libraries bring along to their users' link.
    velmora_package(velmora_win32_bridge win32_bridge)
    velmora_package(velmora_com com)
    velmora_package(velmora_hlsl hlsl)
    velmora_package(velmora_shaderc shaderc)
endif()
velmora_package(velmora_win32_main win32_main)
velmora_package(velmora_xnamath xnamath HEADERS ${xnamath_headers})
velmora_package(velmora_dxerr dxerr HEADERS ${dxerr_headers})
velmora_package(velmora_d3dx11 d3dx11 HEADERS ${d3dx11_headers})
velmora_package(velmora_stb stb)
velmora_package(velmora_files files)
velmora_package(velmora_objreader objreader HEADERS ${objreader_headers})
# Dear ImGui's backends, which the framework's overlay draws with.
velmora_package(velmora_imgui imgui)
velmora_package(velmora_framework framework HEADERS ${framework_headers})

install(EXPORT VelmoraTargets NAMESPACE Velmora:: DESTINATION ${VELMORA_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VelmoraConfig.cmake.in
    ${PROJECT_BINARY_DIR}/VelmoraConfig.cmake INSTALL_DESTINATION ${VELMORA_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VelmoraConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VelmoraConfig.cmake ${PROJECT_BINARY_DIR}/VelmoraConfigVersion.cmake
    DESTINATION ${VELMORA_INSTALL_CMAKEDIR})

if(NOT WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/pkgconfig/VelmoraPkgConfig.cmake)
endif()
