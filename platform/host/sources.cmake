list(APPEND QOVA_PLATFORM_SOURCES
  host/display.cpp
  host/renderer.cpp
  host/window.cpp)
