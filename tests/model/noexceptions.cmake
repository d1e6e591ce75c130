# The trace reader without exceptions: its sources and the model sources it calls, compiled
# with -fno-exceptions and linked without the support library (whose assertions throw), read
# a good and a damaged trace.
add_executable(trace_reader_noexceptions ${CMAKE_CURRENT_SOURCE_DIR}/model/TraceReaderNoExceptions.cpp
  ${PROJECT_SOURCE_DIR}/model/TraceReader.cpp ${PROJECT_SOURCE_DIR}/model/TraceLines.cpp
  ${PROJECT_SOURCE_DIR}/model/SnapshotTime.cpp ${PROJECT_SOURCE_DIR}/model/VantorSpecs.cpp)
target_include_directories(trace_reader_noexceptions PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(trace_reader_noexceptions PRIVATE -fno-exceptions)
set_target_properties(trace_reader_noexceptions PROPERTIES RUNTIME_OUTPUT_DIRECTORY
  ${CMAKE_BINARY_DIR}/tests)
add_test(NAME TraceReaderNoExceptions.ReadsAGoodTrace COMMAND trace_reader_noexceptions
  ${CMAKE_CURRENT_SOURCE_DIR}/model/data/two_snapshots.trace "2 read; end")
add_test(NAME TraceReaderNoExceptions.ReportsADamagedTrace COMMAND trace_reader_noexceptions
  ${CMAKE_CURRENT_SOURCE_DIR}/model/data/too_many_pucks.trace
  "0 read; TraceFileIO: ReadPucks() FAILED\n: snapshot 1, line 2: the puck count 113 is above 112")
# The compact form of a match the same way: encoded, decoded, and decoded with a byte changed.
add_executable(compact_trace_noexceptions ${CMAKE_CURRENT_SOURCE_DIR}/model/CompactTraceNoExceptions.cpp
  ${PROJECT_SOURCE_DIR}/model/CompactTrace.cpp ${PROJECT_SOURCE_DIR}/model/TraceReader.cpp
  ${PROJECT_SOURCE_DIR}/model/TraceLines.cpp ${PROJECT_SOURCE_DIR}/model/SnapshotTime.cpp
  ${PROJECT_SOURCE_DIR}/model/VantorSpecs.cpp)
target_include_directories(compact_trace_noexceptions PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(compact_trace_noexceptions PRIVATE -fno-exceptions)
set_target_properties(compact_trace_noexceptions PROPERTIES RUNTIME_OUTPUT_DIRECTORY
  ${CMAKE_BINARY_DIR}/tests)
add_test(NAME CompactTraceNoExceptions.RoundTripAndDamage COMMAND compact_trace_noexceptions
  ${PROJECT_SOURCE_DIR}/samples/demo.trace
  "750 decoded, the same; damaged: the checksum does not match: the data is damaged")
