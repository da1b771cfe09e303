list(APPEND QOVA_PLATFORM_SOURCES
  device/camera.cpp
  device/photo_album.cpp
  device/device_info.cpp
  device/freedesktop_notifier.cpp
  device/identifiers.cpp
  device/local_notifications.cpp
  device/location.cpp
  device/geocoder.cpp
  device/url_opener.cpp
  device/store_sheet.cpp
  device/usage_reports.cpp
  device/social_kits.cpp
  device/payment_kits.cpp
  device/payment_sheet.cpp
  device/application_state.cpp
  device/remote_notifications.cpp
  device/single_instance.cpp)
