#ifndef QUORRA_TIME_HH
#define QUORRA_TIME_HH

#include <sys/time.h>

// Microseconds since the start of the second of the process's first reading.
inline float _used_time() {
    static long tiempo = -1;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    if (tiempo < 0)
        tiempo = tv.tv_sec;
    double u_clock = static_cast<double>(tv.tv_sec - tiempo) * 1000000.0 +
                     static_cast<double>(tv.tv_usec);
    return static_cast<float>(u_clock);
}

// Microseconds elapsed since an earlier reading, never negative.
inline float _used_time(float time) {
    float dif = _used_time() - time;
    if (dif < 0.0f)
        dif = 0.0f;
    return dif;
}

#endif
