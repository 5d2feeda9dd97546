# Dear ImGui as Debian ships it, used the way a Windows program uses it: the core library, and
# the package's own Win32 and Direct3D 11 backends compiled unchanged against the platform's
# headers (ours on Linux, the system's on Windows).
#   velmora_imgui              the backends, linked with the core; Velmora::imgui when installed
#   VELMORA_IMGUI_EXAMPLES     the folder with backends/ and example_win32_directx11/
# On Linux the core is libimgui-dev's (pkg-config "imgui") and the sources are the package's
# examples, decompressed into the build tree where they come gzipped; for Windows both come from
# the copy cross/build-imgui.sh built from Debian's source package (VELMORA_IMGUI_PREFIX).
if(WIN32)
    set(VELMORA_IMGUI_PREFIX "" CACHE PATH "Install prefix of the Windows build of Dear ImGui")
    if(NOT VELMORA_IMGUI_PREFIX)
        message(FATAL_ERROR "Set VELMORA_IMGUI_PREFIX to the Dear ImGui that cross/build-imgui.sh installed")
    endif()
    set(imgui_examples_default ${VELMORA_IMGUI_PREFIX}/examples)
else()
    pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
    set(imgui_examples_default /usr/share/doc/libimgui-dev/examples)
endif()
set(VELMORA_IMGUI_EXAMPLES ${imgui_examples_default} CACHE PATH
    "Dear ImGui's examples folder: backends/ and example_win32_directx11/")

# velmora_imgui_source(<path under the examples folder> <variable>)
# Sets <variable> to the file, or to its decompressed copy in the build tree when only a .gz is there.
function(velmora_imgui_source relative variable)
    set(file ${VELMORA_IMGUI_EXAMPLES}/${relative})
    if(NOT EXISTS ${file} AND EXISTS ${file}.gz)
        set(copy ${PROJECT_BINARY_DIR}/imgui-examples/${relative})
        get_filename_component(copy_dir ${copy} DIRECTORY)
        file(MAKE_DIRECTORY ${copy_dir})
        execute_process(COMMAND gzip -dc ${file}.gz OUTPUT_FILE ${copy} RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "Dear ImGui: cannot decompress ${file}.gz")
        endif()
        set(file ${copy})
    endif()
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "Dear ImGui: ${file} is missing (install libimgui-dev, or set VELMORA_IMGUI_EXAMPLES)")
    endif()
    set(${variable} ${file} PARENT_SCOPE)
endfunction()

velmora_imgui_source(backends/imgui_impl_win32.cpp imgui_win32_backend)
velmora_imgui_source(backends/imgui_impl_dx11.cpp imgui_dx11_backend)
add_library(velmora_imgui ${imgui_win32_backend} ${imgui_dx11_backend})
# The Win32 backend casts GetProcAddress's FARPROC to the functions it loads, as Windows code does.
set_source_files_properties(${imgui_win32_backend} PROPERTIES COMPILE_OPTIONS -Wno-cast-function-type)
if(WIN32)
    set(imgui_include ${VELMORA_IMGUI_PREFIX}/include/imgui)
    target_include_directories(velmora_imgui SYSTEM PUBLIC
        $<BUILD_INTERFACE:${imgui_include}> $<BUILD_INTERFACE:${imgui_include}/backends>)
    # dwmapi and gdi32 for the Win32 backend, as its comments ask of MinGW builds.
    target_link_libraries(velmora_imgui PUBLIC ${VELMORA_IMGUI_PREFIX}/lib/libimgui.a velmora_win32 dwmapi gdi32)
else()
    # The package's include folder holds the backends' headers one level down.
    find_path(VELMORA_IMGUI_BACKEND_HEADERS imgui_impl_dx11.h PATHS ${IMGUI_INCLUDE_DIRS} PATH_SUFFIXES backends REQUIRED)
    target_include_directories(velmora_imgui SYSTEM PUBLIC ${VELMORA_IMGUI_BACKEND_HEADERS})
    target_link_libraries(velmora_imgui PUBLIC PkgConfig::IMGUI velmora_win32 velmora_d3d11 velmora_d3dcompiler)
endif()
