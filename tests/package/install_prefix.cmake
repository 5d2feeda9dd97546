# cmake -DBUILD_DIR=<build> -DPREFIX=<prefix> -P install_prefix.cmake
# Installs a build into a fresh prefix, so that nothing left from an earlier run can stand in
# for a file the install rules miss.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
