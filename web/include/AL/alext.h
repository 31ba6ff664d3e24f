// The browser's OpenAL has no extension header. The game's backend names the loopback
// extension's types and constants (for the tests' rendering device, which the browser never
// opens: it reports the extension missing), so they are declared here as OpenAL Soft has them.
#pragma once
#include <AL/alc.h>

// Its alc.h names the calling convention without defining it; the web has none.
#ifndef ALC_APIENTRY
#define ALC_APIENTRY
#endif

#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_STEREO_SOFT 0x1501
typedef ALCdevice*(ALC_APIENTRY* LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef ALCboolean(ALC_APIENTRY* LPALCISRENDERFORMATSUPPORTEDSOFT)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
typedef void(ALC_APIENTRY* LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
