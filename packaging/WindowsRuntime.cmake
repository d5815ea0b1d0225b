# Install step on Windows without windeployqt (Qt built for MinGW-w64 by scripts/build-qt-windows.sh has
# none): the files it would copy beside the program, from a known list, so that the installed folder runs
# on a machine without Qt. The program and picture-convert load nothing else.
set(valdrine_qt_bin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    # The compiler's run-time, beside Qt's libraries in the prefix as in Qt's own MinGW kits.
    ${valdrine_qt_bin}/libstdc++-6.dll ${valdrine_qt_bin}/libgcc_s_seh-1.dll
    ${valdrine_qt_bin}/libwinpthread-1.dll
    DESTINATION ${CMAKE_INSTALL_BINDIR})
# Qt looks for plugins in these folders beside the program. The window runs on the windows platform
# (picture-convert's is installed with it, windeployqt or not).
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)
# The window's icon is an ICO file among the program's resources.
install(FILES $<TARGET_FILE:Qt6::QICOPlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/imageformats)
# With Qt's libraries beside the program and no qt.conf, Qt takes the program's folder for its prefix, so
# QLibraryInfo's TranslationsPath, where the program looks for Qt's French texts, is "translations" there.
install(FILES "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_fr.qm"
    DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
