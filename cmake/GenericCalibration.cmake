# The virtual instrument reports model 0, and like any other it opens only with an RF and an IF calibration.
# These give it one band and a flat response. docs/calibration-files.md explains the formats.

set(VEXO_CAL_DIRECTORY ${PROJECT_BINARY_DIR}/CalFile)

string(REPEAT "1\t1\t1\t1\n" 2048 flatness_rows)
foreach(name IN ITEMS 000_ff00aa00_rfacal.txt 000_ff00aa00_ifacal.txt)
    configure_file(cmake/calibration/${name}.in ${VEXO_CAL_DIRECTORY}/${name} @ONLY)
    list(APPEND VEXO_GENERIC_CAL_FILES ${VEXO_CAL_DIRECTORY}/${name})
endforeach()
