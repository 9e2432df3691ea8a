/* musl's exp_data.h includes <features.h> for its "hidden", which
   cmake/musl/build.h defines; mingw-w64 has no such header.  glibc's own
   is the one on Linux. */
