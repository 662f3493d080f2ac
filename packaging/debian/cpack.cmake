# The Debian package, built by CPack from the install rules above.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv310)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QV310 developers")
set(CPACK_PACKAGE_CONTACT "QV310 developers <qv310@example.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${QV310_PACKAGE_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ticket and voucher issue program of a store back office")
set(CPACK_PACKAGE_DESCRIPTION
    "QV310 registers issue batches of numbered paper tickets and vouchers, lists
them with their issued, sold, returned and in-stock counts, looks up single
ticket numbers, prints stock reports and exports CSV files and Excel 97-2003
workbooks. It runs inside a store back-office suite folder, on an SQLite or
PostgreSQL database.

The package holds the program, its message catalog, the set-up tool
qv310-suite, the data generator qv310-generate, the report command
qv310-report and the menu entry qv310,
which starts the program on the user's suite.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries the binaries link come from dpkg-shlibdeps; the plugins and
# fonts they load at run time are named here: Qt's SQL drivers for the
# catalog and the suites' databases, its X11 platform plugin, and the faces
# the screens and reports are drawn with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, qt6-qpa-plugins, fonts-noto-cjk, fonts-arphic-uming, fonts-arphic-ukai")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql, libsqliteodbc")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
