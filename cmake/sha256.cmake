# Writes FILE's SHA-256 beside it, into FILE.sha256, as sha256sum writes it:
#   cmake -DFILE=<file> -P sha256.cmake
file(SHA256 "${FILE}" hash)
get_filename_component(name "${FILE}" NAME)
file(WRITE "${FILE}.sha256" "${hash}  ${name}\n")
