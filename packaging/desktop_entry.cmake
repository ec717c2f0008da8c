# Writes the desktop entry at install time and installs it. Given: VANTU_APP_ID, bin_dir (where
# the launcher is installed, without DESTDIR), entry_dir, entry_in and entry_out.
#
# A menu runs Exec with the desktop session's search path. The folders below are on it on every
# Debian desktop, so there the launcher is named bare; anywhere else (a home folder, /opt) the
# entry names the launcher by its whole path, quoted as desktop entries quote arguments.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(on_every_path /usr/bin /bin /usr/games /usr/local/bin /usr/local/games)
cmake_path(NORMAL_PATH bin_dir)
string(REGEX REPLACE "/$" "" bin_dir "${bin_dir}")
if(bin_dir IN_LIST on_every_path)
    set(VANTU_EXEC "vantu-game")
else()
    set(launcher "${bin_dir}/vantu-game")
    # Inside double quotes a backslash, double quote, backquote and dollar sign are escaped
    # with a backslash; the entry's own string rule then doubles every backslash, and a percent
    # sign, which would start a field code, is written twice.
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${launcher}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(VANTU_EXEC "\"${quoted}\"")
endif()
configure_file("${entry_in}" "${entry_out}" @ONLY)
file(INSTALL "${entry_out}" DESTINATION "${entry_dir}")
cmake_policy(POP)
