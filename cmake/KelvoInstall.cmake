# Installation like a desktop program, and the Debian package made from it:
#   bin/kelvo, bin/kelvo-export
#   share/applications/kelvo.desktop
#   share/metainfo/org.example.kelvo.metainfo.xml (what software centres show)
#   share/icons/hicolor/<size>x<size>/apps/kelvo.png
#   share/kelvo/ReadKlv.txt (installed by src/infowin, beside the viewer)
#   share/man/man1/kelvo.1.gz and kelvo-export.1.gz, share/doc/kelvo/{copyright,changelog.gz}
include(GNUInstallDirs)

install(TARGETS kelvo kelvo-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kelvo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.kelvo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The emblem drawn by resources/draw_resources.py, one file a size of the icon theme.
foreach(size IN ITEMS 16 32 48 64 128 256)
  if(size EQUAL 32)
    set(icon ${PROJECT_SOURCE_DIR}/resources/icon-128.png)
  else()
    set(icon ${PROJECT_SOURCE_DIR}/resources/icon-128-${size}.png)
  endif()
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kelvo.png)
endforeach()

# The manual page and the changelog are installed compressed, as Debian expects.
set(KELVO_PACKAGING_BUILD ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${KELVO_PACKAGING_BUILD})
foreach(document IN ITEMS kelvo.1 kelvo-export.1 changelog)
  add_custom_command(
    OUTPUT ${KELVO_PACKAGING_BUILD}/${document}.gz
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/${document} >
            ${KELVO_PACKAGING_BUILD}/${document}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${document}
    VERBATIM)
endforeach()
add_custom_target(kelvo_compressed_documents ALL
                  DEPENDS ${KELVO_PACKAGING_BUILD}/kelvo.1.gz ${KELVO_PACKAGING_BUILD}/kelvo-export.1.gz
                          ${KELVO_PACKAGING_BUILD}/changelog.gz)
install(FILES ${KELVO_PACKAGING_BUILD}/kelvo.1.gz ${KELVO_PACKAGING_BUILD}/kelvo-export.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${KELVO_PACKAGING_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvo)

# cpack -G DEB: the Debian package of what is installed above.
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelvo developers <kelvo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "animations of the Mandelbrot set and of tilings by square cells")
# The summary above is the synopsis line; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kelvo is a small desktop graphics program: one window with a square picture
beside a column of controls. The set view animates the generalized Mandelbrot
set over a real exponent; the parquet view animates tilings of the picture by
square cells. kelvo-export writes the same frames without a window, as PNG
files or a PPM stream for a video tool; kelvo-saver shows them as a screen
saver, in a window of its own, on the whole screen or as a module of
XScreenSaver.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links give the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its X11 platform plugin at run time; no linked library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
