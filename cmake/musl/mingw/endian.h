/* musl's libm.h takes the byte order from <endian.h>, which mingw-w64 does
   not have; Windows on x86 is little-endian.  glibc's own is the one on
   Linux. */
#ifndef BARSVM_MUSL_MINGW_ENDIAN_H
#define BARSVM_MUSL_MINGW_ENDIAN_H
#define __LITTLE_ENDIAN 1234
#define __BIG_ENDIAN 4321
#define __BYTE_ORDER __LITTLE_ENDIAN
#endif
