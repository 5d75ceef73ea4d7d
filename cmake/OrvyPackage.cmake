# The Debian package: `cpack -G DEB` in the build folder (see the README's
# "Install" section). It holds what `cmake --install` puts under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvy) # as ORVY_PACKAGE_NAME in packaging/CMakeLists.txt
set(CPACK_PACKAGE_VENDOR "Brisvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher for interactive 3D astronomy teaching models")
# The long description, wrapped as Debian wants it (lines under 80 columns;
# CPack indents each line by one space and keeps the breaks as they are).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Brisvel ORVY runs interactive 3D teaching models of the Earth's rotation,"
  "its revolution around the Sun and the causes of the seasons. Teachers and"
  "students browse the installed model library, download models from model"
  "sources in the background, keep a small account with daily sign-in points"
  "and theme colours, and read a built-in courseware on contour lines. It"
  "works offline with the sample models it ships.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # orvy_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brisvel ORVY developers <orvy@brisvel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVY_REPOSITORY_URL})

# The libraries the programs link are found by dpkg-shlibdeps (from dpkg-dev);
# listed here is only what it cannot see, because it is loaded at run time:
# the SQLite driver of Qt SQL, the X11 and SVG plug-ins, the CJK font the
# interface is drawn in, and xdg-open for opening folders and links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, qt6-qpa-plugins, libqt6svg6, fonts-noto-cjk, xdg-utils")

include(CPack)
