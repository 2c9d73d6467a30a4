# What docs/architecture.svg shows: our libraries and programs, not the system's libraries,
# the tests or the benchmarks. CMake reads this file from the build folder.
set(GRAPHVIZ_GRAPH_NAME "titlefly")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS TRUE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "titlefly_warnings;titlefly_files;titlefly_floor_pattern;make_floor")
