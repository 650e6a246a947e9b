#ifndef HvAppBuildId_h
#define HvAppBuildId_h

// "Last build : ", the build date in French long form, the time of day, " MET on " and the
// build machine's name, in ISO 8859-1; fixed when the program is built.
extern const char* HvApp_k_buildId;

#endif
