/*
 * Gives each GF3 parameter code a named constant text, so callers test a measure's type against
 * the name instead of repeating the letters.
 */
#ifndef HvDatGF3Codes_h
#define HvDatGF3Codes_h

// GF3 parameter codes: measure types compared as exact, case-sensitive text.

inline constexpr char HvDat_k_GF3Pressure[] = "PRES";
inline constexpr char HvDat_k_GF3Temperature[] = "TEMP";
inline constexpr char HvDat_k_GF3SurfaceTemperature[] = "SSTP";
inline constexpr char HvDat_k_GF3Conductivity[] = "CNDC";
inline constexpr char HvDat_k_GF3Salinity[] = "PSAL";
inline constexpr char HvDat_k_GF3SeaSurfacePracticalSalinity[] = "SSPS";
inline constexpr char HvDat_k_GF3Density[] = "DENS";
inline constexpr char HvDat_k_GF3Depth[] = "DEPH";
inline constexpr char HvDat_k_GF3CurrentEast[] = "EWCT";
inline constexpr char HvDat_k_GF3CurrentNorth[] = "NSCT";
// These two codes have eight characters where the others have four; an exact match never finds
// them by their first four letters.
inline constexpr char HvDat_k_GF3CurrentWindEast[] = "EWCEPMMT";
inline constexpr char HvDat_k_GF3CurrentWindNorth[] = "NSCEPMMT";
inline constexpr char HvDat_k_GF3ModelSeaSurfaceTemperature[] = "MSST";

#endif
