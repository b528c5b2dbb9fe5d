# Run by CPack between staging and packing: signs the staged Windows programs (Authenticode,
# SHA-256) with the vendor's certificate when scripts/package.sh was given one, and leaves them
# unsigned otherwise. Only the staged copies are signed, so the build folder stays as built.
#   TOBRIN_SIGN_CERT           a PKCS#12 file (.p12, .pfx), or a PEM certificate with TOBRIN_SIGN_KEY
#   TOBRIN_SIGN_KEY            the PEM private key, for a PEM certificate
#   TOBRIN_SIGN_PASSWORD_FILE  the file that holds the password of the PKCS#12 file or the key
#   TOBRIN_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping server, so the signature outlives the certificate
if("$ENV{TOBRIN_SIGN_CERT}" STREQUAL "")
  return()
endif()

if("$ENV{TOBRIN_SIGN_KEY}" STREQUAL "")
  set(credentials -pkcs12 "$ENV{TOBRIN_SIGN_CERT}")
else()
  set(credentials -certs "$ENV{TOBRIN_SIGN_CERT}" -key "$ENV{TOBRIN_SIGN_KEY}")
endif()
if(NOT "$ENV{TOBRIN_SIGN_PASSWORD_FILE}" STREQUAL "")
  list(APPEND credentials -readpass "$ENV{TOBRIN_SIGN_PASSWORD_FILE}")
endif()
if(NOT "$ENV{TOBRIN_SIGN_TIMESTAMP_URL}" STREQUAL "")
  list(APPEND credentials -ts "$ENV{TOBRIN_SIGN_TIMESTAMP_URL}")
endif()

file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND osslsigncode sign ${credentials} -h sha256 -n tobrin -in "${program}"
            -out "${program}.signed"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    file(REMOVE "${program}.signed")
    message(FATAL_ERROR "signing ${program} failed:\n${output}")
  endif()
  file(RENAME "${program}.signed" "${program}")
endforeach()
