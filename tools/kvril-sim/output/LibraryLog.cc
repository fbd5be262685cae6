/*
 * Maps liblog's priorities to the letters logcat prints, with "?" for a value outside verbose to
 * fatal, such as the silent priority.
 */
#include "LibraryLog.h"

#include <android/log.h>

namespace kvsim {

const char* PriorityLetter(int priority) {
  switch (priority) {
    case ANDROID_LOG_VERBOSE:
      return "V";
    case ANDROID_LOG_DEBUG:
      return "D";
    case ANDROID_LOG_INFO:
      return "I";
    case ANDROID_LOG_WARN:
      return "W";
    case ANDROID_LOG_ERROR:
      return "E";
    case ANDROID_LOG_FATAL:
      return "F";
    default:
      return "?";
  }
}

}  // namespace kvsim
