# The release's version and date, read from the newest entry of debian/changelog: the one place
# they are written. The project's version, vantu-solve --version, the manual pages' footers and
# the metainfo's release all take them from here, and dpkg takes the same entry for the package.
#
# Sets VANTU_CHANGELOG_VERSION (as 1.0.0) and VANTU_RELEASE_DATE (as 2026-12-22).

set(vantu_changelog "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vantu_changelog}")
file(STRINGS "${vantu_changelog}" vantu_changelog_lines)

# The first line names the version; the first trailer line after it is that entry's date.
list(GET vantu_changelog_lines 0 vantu_heading)
if(NOT vantu_heading MATCHES "^vantu-game \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
    message(FATAL_ERROR "debian/changelog: its first line names no version as 1.2.3: ${vantu_heading}")
endif()
set(VANTU_CHANGELOG_VERSION "${CMAKE_MATCH_1}")

set(vantu_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(vantu_trailer "")
foreach(line IN LISTS vantu_changelog_lines)
    if(line MATCHES "^ -- ")
        set(vantu_trailer "${line}")
        break()
    endif()
endforeach()
# The entry's own day, as RFC 5322 writes it (the time of day and the zone do not matter here).
if(NOT vantu_trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog: no date in the newest entry's trailer: ${vantu_trailer}")
endif()
set(vantu_day "${CMAKE_MATCH_1}")
set(vantu_year "${CMAKE_MATCH_3}")
list(FIND vantu_months "${CMAKE_MATCH_2}" vantu_month)
if(vantu_month LESS 0)
    message(FATAL_ERROR "debian/changelog: no month called ${CMAKE_MATCH_2}: ${vantu_trailer}")
endif()
math(EXPR vantu_month "${vantu_month} + 1")
if(vantu_month LESS 10)
    set(vantu_month "0${vantu_month}")
endif()
if(vantu_day LESS 10)
    set(vantu_day "0${vantu_day}")
endif()
set(VANTU_RELEASE_DATE "${vantu_year}-${vantu_month}-${vantu_day}")
