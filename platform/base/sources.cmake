list(APPEND QOVA_PLATFORM_SOURCES
  base/allocator.cpp
  base/clock.cpp
  base/dispatch.cpp
  base/json.cpp
  base/link_detector.cpp
  base/modules.cpp
  base/lifecycle.cpp
  base/notification_center.cpp
  base/paths.cpp
  base/plist.cpp
  base/run_loop.cpp
  base/timer.cpp
  base/user_defaults.cpp)
