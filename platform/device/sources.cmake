list(APPEND QOVA_PLATFORM_SOURCES
  device/device_info.cpp
  device/identifiers.cpp)
