# Manual pages: written in Markdown beside their program and made into roff
# by pandoc. HLC_MANPAGES=ON needs pandoc (the Debian build sets it); by
# default the pages are built where pandoc is installed.
find_program(HLC_PANDOC pandoc)
if(HLC_PANDOC)
  set(_hlc_manpages_default ON)
else()
  set(_hlc_manpages_default OFF)
endif()
option(HLC_MANPAGES "Build and install the manual pages (needs pandoc)" ${_hlc_manpages_default})
if(HLC_MANPAGES AND NOT HLC_PANDOC)
  message(FATAL_ERROR "HLC_MANPAGES=ON needs pandoc (Debian package pandoc)")
endif()

# hlc_add_manpage(<name>.<section>.md COMPONENT <component>) makes
# man/<name>.<section> in the build tree and installs it into the section's
# folder. "markdown-smart": an option's "--" stays two hyphens, never a dash.
function(hlc_add_manpage source)
  cmake_parse_arguments(M "" "COMPONENT" "" ${ARGN})
  if(NOT HLC_MANPAGES)
    return()
  endif()
  get_filename_component(page ${source} NAME_WLE)
  string(REGEX MATCH "[1-9]$" section "${page}")
  set(out ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${out}
    COMMAND ${HLC_PANDOC} --standalone --from markdown-smart --to man
            --metadata "footer=HLC-20 control panel ${PROJECT_VERSION}"
            --output ${out} ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    DEPENDS ${source}
    COMMENT "Manual page ${page}"
    VERBATIM)
  add_custom_target(manpage_${page} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${M_COMPONENT})
endfunction()
