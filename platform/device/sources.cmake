list(APPEND QOVA_PLATFORM_SOURCES
  device/camera.cpp
  device/device_info.cpp
  device/identifiers.cpp)
