// Log lines of the library: all go to the radio buffer with the process's
// default tag, at debug, info or error priority.
#ifndef KVRIL_SRC_BASE_KVRLOG_H
#define KVRIL_SRC_BASE_KVRLOG_H

#include <android/log.h>

#define KVR_LOGD(...) __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_DEBUG, nullptr, __VA_ARGS__)
#define KVR_LOGI(...) __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_INFO, nullptr, __VA_ARGS__)
#define KVR_LOGE(...) __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_ERROR, nullptr, __VA_ARGS__)

#endif  // KVRIL_SRC_BASE_KVRLOG_H
