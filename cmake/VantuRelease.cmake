# The release's version and date, read from the newest entry of debian/changelog: the one place
# they are written. The project's version, vantu-solve --version, the manual pages' footers and
# the metainfo's release all take them from here, and dpkg takes the same entry for the package.
#
# Sets VANTU_CHANGELOG_VERSION (as 1.0.0) and VANTU_RELEASE_DATE (as 2026-12-22).

set(vantu_changelog "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vantu_changelog}")
file(READ "${vantu_changelog}" vantu_changelog_text)

# The first line names the version.
if(NOT vantu_changelog_text MATCHES "^vantu-game \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
    message(FATAL_ERROR "debian/changelog: no version as 1.2.3 on its first line")
endif()
set(VANTU_CHANGELOG_VERSION "${CMAKE_MATCH_1}")

# The first trailer line is the newest entry's; of its date, as RFC 5322 writes it, only the
# day counts here (not the time of day nor the zone).
if(NOT vantu_changelog_text MATCHES
        "\n -- [^\n]*  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog: no date in the newest entry's trailer line")
endif()
set(vantu_day "${CMAKE_MATCH_1}")
set(vantu_month_name "${CMAKE_MATCH_2}")
set(vantu_year "${CMAKE_MATCH_3}")
set(vantu_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND vantu_months "${vantu_month_name}" vantu_month)
if(vantu_month LESS 0)
    message(FATAL_ERROR "debian/changelog: no month called ${vantu_month_name}")
endif()
math(EXPR vantu_month "${vantu_month} + 1")
if(vantu_month LESS 10)
    set(vantu_month "0${vantu_month}")
endif()
string(LENGTH "${vantu_day}" vantu_day_digits)
if(vantu_day_digits EQUAL 1)
    set(vantu_day "0${vantu_day}")
endif()
set(VANTU_RELEASE_DATE "${vantu_year}-${vantu_month}-${vantu_day}")
