# Install rules and the two Debian packages (scripts/package.sh builds them into build/packages):
#   kordavan         the workstation: kvstock and kvadmin in /usr/bin, the menu entry, icon,
#                    AppStream metadata and manual pages
#   kordavan-server  the firm's server: kvadmin in /usr/sbin, the scheduled upkeep's systemd units
# Run-time dependencies on libraries are computed by dpkg-shlibdeps; the programs and data the
# binaries use without linking them are named here.
set(pkg ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(gen ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${gen})

install(TARGETS kvstock kvadmin RUNTIME DESTINATION bin COMPONENT client)
install(TARGETS kvadmin RUNTIME DESTINATION sbin COMPONENT server)
install(FILES ${pkg}/kordavan.desktop DESTINATION share/applications COMPONENT client)
install(FILES ${pkg}/kordavan.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT client)
install(FILES ${pkg}/net.kordavan.StockControl.metainfo.xml DESTINATION share/metainfo COMPONENT client)
install(FILES ${pkg}/systemd/kordavan-backup.service ${pkg}/systemd/kordavan-backup.timer
              ${pkg}/systemd/kordavan-einvoice.service ${pkg}/systemd/kordavan-einvoice.timer
        DESTINATION /lib/systemd/system COMPONENT server)

# The manual pages: kvadmin's made from its own help, the changelog compressed as Debian keeps it.
add_custom_command(OUTPUT ${gen}/kvadmin.1.gz ${gen}/kvadmin.8.gz
  COMMAND sh -c "$<TARGET_FILE:kvadmin> help --man 1 | gzip -9n > ${gen}/kvadmin.1.gz"
  COMMAND sh -c "$<TARGET_FILE:kvadmin> help --man 8 | gzip -9n > ${gen}/kvadmin.8.gz"
  DEPENDS kvadmin VERBATIM)
add_custom_command(OUTPUT ${gen}/kvstock.1.gz ${gen}/changelog.gz
  COMMAND sh -c "gzip -9nc ${pkg}/kvstock.1 > ${gen}/kvstock.1.gz"
  COMMAND sh -c "gzip -9nc ${pkg}/changelog > ${gen}/changelog.gz"
  DEPENDS ${pkg}/kvstock.1 ${pkg}/changelog VERBATIM)
add_custom_target(package-files DEPENDS ${gen}/kvadmin.1.gz ${gen}/kvadmin.8.gz ${gen}/kvstock.1.gz ${gen}/changelog.gz)
install(FILES ${gen}/kvadmin.1.gz ${gen}/kvstock.1.gz DESTINATION share/man/man1 COMPONENT client)
install(FILES ${gen}/kvadmin.8.gz DESTINATION share/man/man8 COMPONENT server)
foreach(comp client server)
  set(name kordavan)
  if(comp STREQUAL "server")
    set(name kordavan-server)
  endif()
  install(FILES ${pkg}/copyright DESTINATION share/doc/${name} COMPONENT ${comp})
  install(FILES ${gen}/changelog.gz DESTINATION share/doc/${name} COMPONENT ${comp}) # a native package's
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kordavan)
set(CPACK_PACKAGE_VENDOR Kordavan)
set(CPACK_PACKAGE_CONTACT "Kordavan <packages@kordavan.net>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kordavan.net/)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME kordavan)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "fonts-noto-core, firebird3.0-server-core, firebird3.0-utils, qt6-qpa-plugins")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "stock control, sales and accounts of a trading firm
A stock-control, sales and accounting program for trading firms, with an Arabic
interface that reads right to left: items, accounts and salesmen; sales and
purchase documents, vouchers and stock counts; receipts, payments and the
general journal; tax invoices and signed electronic invoices; some fifty
reports; users, fiscal years, maintenance and backups. Workstations share the
firm's databases on a Firebird server; a single user works on the embedded
engine. This package holds the program (kvstock) and its administration tool
(kvadmin).")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kordavan-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "firebird3.0-server, firebird3.0-utils")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA "${pkg}/postinst;${pkg}/prerm;${pkg}/postrm")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "firm server of Kordavan Stock Control
What a firm's Firebird server needs for Kordavan Stock Control: the
administration tool (kvadmin, in /usr/sbin) with its one-command set-up of a
firm (kvadmin server setup), and the systemd units of the scheduled upkeep,
off until a firm enables them: a nightly backup of every database with a
restore check and rotation, and the sending of the electronic invoices every
fifteen minutes.")
include(CPack)
