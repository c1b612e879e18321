# Run by cpack once vrh is installed into its staging folder, before it is
# packed: the folders get the same permissions whatever the umask of whoever
# packs it, so that the archive records the same entries.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
