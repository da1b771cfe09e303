list(APPEND QOVA_PLATFORM_SOURCES
  net/form_encoding.cpp
  net/http_client.cpp
  net/image_downloader.cpp
  net/network_transport.cpp
  net/reachability.cpp
  net/scripted_transport.cpp
  net/service_config.cpp)
