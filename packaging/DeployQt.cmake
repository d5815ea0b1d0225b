# Install step on Windows: windeployqt copies the Qt libraries, the platform plugin, the compiler run-time
# and Qt's French texts beside the installed program, so that its folder runs on a machine without Qt.
# Set before this script runs: valdrine_windeployqt, valdrine_mode (--release or --debug), valdrine_bindir,
# valdrine_exe.
set(bin "${CMAKE_INSTALL_PREFIX}/${valdrine_bindir}")
# Under DESTDIR the files went where cmake --install put them: DESTDIR, then the prefix without its drive.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    string(REGEX REPLACE "^[A-Za-z]:" "" bin "${bin}")
    set(bin "$ENV{DESTDIR}${bin}")
endif()
message(STATUS "windeployqt: ${bin}/${valdrine_exe}")
execute_process(
    COMMAND "${valdrine_windeployqt}" ${valdrine_mode} --translations fr --verbose 0 --dir "${bin}"
        "${bin}/${valdrine_exe}"
    COMMAND_ERROR_IS_FATAL ANY)
