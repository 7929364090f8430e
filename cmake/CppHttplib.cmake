# cpp-httplib as the imported target Velotrix::httplib. The distribution builds the library
# with TLS (OpenSSL), zlib and Brotli support; the same definitions must be seen by every user
# of its header, or the classes it declares would not match the compiled library.
if(NOT TARGET Velotrix::httplib)
    find_package(OpenSSL REQUIRED COMPONENTS SSL Crypto)
    find_path(VELOTRIX_HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
    find_library(VELOTRIX_HTTPLIB_LIBRARY NAMES cpp-httplib REQUIRED)
    add_library(Velotrix::httplib UNKNOWN IMPORTED)
    set_target_properties(Velotrix::httplib PROPERTIES
        IMPORTED_LOCATION ${VELOTRIX_HTTPLIB_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${VELOTRIX_HTTPLIB_INCLUDE_DIR}
        INTERFACE_COMPILE_DEFINITIONS
            "CPPHTTPLIB_OPENSSL_SUPPORT;CPPHTTPLIB_ZLIB_SUPPORT;CPPHTTPLIB_BROTLI_SUPPORT"
        INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;OpenSSL::Crypto")
endif()
