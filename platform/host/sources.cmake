list(APPEND QOVA_PLATFORM_SOURCES
  host/renderer.cpp
  host/window.cpp)
