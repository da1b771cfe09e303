list(APPEND QOVA_PLATFORM_SOURCES
  views/font.cpp
  views/text_measure.cpp)
