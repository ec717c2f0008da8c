# Run first when installing: writes down which of the install's folders do not exist yet, so
# that the uninstall takes away what the install made and nothing that was there before.
# Given: folders (relative to the prefix, "." for the prefix itself) and folder_list (the file
# that collects them; added to, since a second install over the first makes nothing new).
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
foreach(dir IN LISTS folders)
    cmake_path(APPEND CMAKE_INSTALL_PREFIX "${dir}" OUTPUT_VARIABLE full)
    cmake_path(NORMAL_PATH full)
    string(REGEX REPLACE "(.)/$" "\\1" full "${full}")
    if(NOT IS_DIRECTORY "$ENV{DESTDIR}${full}")
        file(APPEND "${folder_list}" "${full}\n")
    endif()
endforeach()
cmake_policy(POP)
