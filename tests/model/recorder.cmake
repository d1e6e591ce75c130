# The demo-match test drives the recorder's simulation directly.
if(TARGET test_model_DemoMatch)
  target_link_libraries(test_model_DemoMatch PRIVATE recorder_lib)
endif()
