#ifndef HvCcoCartoLib_h
#define HvCcoCartoLib_h

// Shared vocabulary of the cartography module: conversion factors, projection-parameter keys,
// the kinds of ellipsoid and projection, hemisphere letters and the table of known ellipsoids.
// Angles are passed and stored in decimal degrees; radians appear only inside computations.

// Angles.
constexpr double TLX_CCO_PI_RADIAN = 3.141592653589793;
constexpr double TLX_CCO_2_PI_RADIAN = 6.283185307179586;
constexpr double TLX_CCO_PI_S_2_RADIAN = 1.5707963267948966;
constexpr double TLX_CCO_PI_S_4_RADIAN = 0.7853981633974483;
constexpr double TLX_CCO_PI_DEGREE = 180;
constexpr double TLX_CCO_2_PI_DEGREE = 360;
constexpr double TLX_CCO_PI_S_2_DEGREE = 90;
constexpr double TLX_CCO_PI_S_4_DEGREE = 45;
constexpr double TLX_CCO_DEGREE_RADIAN = 0.017453292519943295;
constexpr double TLX_CCO_RADIAN_DEGREE = 57.29577951308232;
constexpr double TLX_CCO_DEGREE_MINUTE = 0.016666666666666666;
constexpr double TLX_CCO_DEGREE_SECOND = 0.0002777777777777778;
constexpr double TLX_CCO_MINUTE_SECOND = 0.016666666666666666;
constexpr double TLX_CCO_MINUTE_DEGREE = 60;
constexpr double TLX_CCO_SECOND_DEGREE = 3600;
constexpr double TLX_CCO_SECOND_MINUTE = 60;

// Distances.
constexpr double TLX_CCO_MILE_CENTIMETER = 185200;
constexpr double TLX_CCO_MILE_METER = 1852;
constexpr double TLX_CCO_METER_CENTIMETER = 100;

// Bounds and tolerances.
constexpr double TLX_CCO_MAX_PLUS_DOUBLE = 1e128;
constexpr double TLX_CCO_MAX_MINUS_DOUBLE = -1e128;
constexpr double TLX_CCO_EPSILLON = 1e-7;
constexpr double TLX_CCO_k_ONE_MILLION = 1000000;
constexpr double TLX_CCO_LIMITS_PRECISION = 0.0001;
constexpr double TLX_CCO_INTERSECTION_DELTA = 1.0;

// Projection-parameter keys.
inline constexpr char TLX_CCO_k_MB_SCALE[] = "MB_ECHELLE";
inline constexpr char TLX_CCO_k_MB_FUSEAU[] = "MB_FUSEAU";
inline constexpr char TLX_CCO_k_MB_HEMI[] = "MB_HEMI";
inline constexpr char TLX_CCO_k_MB_L0[] = "MB_L0";
inline constexpr char TLX_CCO_k_MB_LC1[] = "MB_LC1";
inline constexpr char TLX_CCO_k_MB_LC2[] = "MB_LC2";
inline constexpr char TLX_CCO_k_MB_M0[] = "MB_M0";
inline constexpr char TLX_CCO_k_MB_X0[] = "MB_X0";
inline constexpr char TLX_CCO_k_MB_Y0[] = "MB_Y0";
inline constexpr char TLX_CCO_k_MB_SEPARATOR[] = ",";

// Kind of a reference ellipsoid: the row of TLX_CCO_DefEllipsoidTab. The underlying type is
// fixed, so a value outside the enumerators (refused by the ellipsoid class) is still defined.
enum TLX_CCO_e_ELLIPSOID : int
{
  TLX_CCO_e_NO_ELLIPSOID = 0,
  TLX_CCO_e_CLARKE_1880_IGN = 1,
  TLX_CCO_e_EUROPE_50 = 2,
  TLX_CCO_e_WGS_72 = 3,
  TLX_CCO_e_BESSEL_1841 = 4,
  TLX_CCO_e_EVEREST_1830 = 5,
  TLX_CCO_e_CLARKE_1866 = 6,
  TLX_CCO_e_MERCURY_59 = 7,
  TLX_CCO_e_MERCURY_68 = 8,
  TLX_CCO_e_WGS_66 = 9,
  TLX_CCO_e_NWL_69 = 10,
  TLX_CCO_e_SAO_69 = 11,
  TLX_CCO_e_AIG_67 = 12,
  TLX_CCO_e_AIG_1975 = 13,
  TLX_CCO_e_WGS_84 = 14,
  TLX_CCO_e_CLARKE_1880_RGS = 15,
  TLX_CCO_e_USER_DEFINED = 16
};
constexpr int TLX_CCO_k_NB_ELLIPSOIDS = 17;

// Other names of some kinds.
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_EG010 = TLX_CCO_e_CLARKE_1880_IGN;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_EUROPE50 = TLX_CCO_e_EUROPE_50;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_ED50 = TLX_CCO_e_EUROPE_50;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_INTERNATIONAL1924 = TLX_CCO_e_EUROPE_50;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_EG001 = TLX_CCO_e_EUROPE_50;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_EG102 = TLX_CCO_e_WGS_72;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_APL = TLX_CCO_e_NWL_69;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_EG105 = TLX_CCO_e_NWL_69;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_UGGI67 = TLX_CCO_e_AIG_67;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_EG108 = TLX_CCO_e_AIG_67;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_EG109 = TLX_CCO_e_AIG_1975;
constexpr TLX_CCO_e_ELLIPSOID TLX_CCO_ELLIPSOID_SGR80 = TLX_CCO_e_WGS_84;

// Kind of a map projection (only Mercator has an implementation).
enum TLX_CCO_e_PROJECTION : int
{
  TLX_CCO_e_UNDEFINED_PROJECTION = 0,
  TLX_CCO_e_MERCATOR = 1,
  TLX_CCO_e_LAMBERT = 2,
  TLX_CCO_e_UTM = 3,
  TLX_CCO_e_STEREO_POLAR = 4,
  TLX_CCO_e_CYLINDRIC_EQUIDISTANT = 5
};
constexpr int TLX_CCO_k_NB_PROJECTIONS = 6;
constexpr int TLX_CCO_k_PROJECTION_NAME_LENGTH = 30;
inline constexpr char TLX_CCO_kt_PROJECTIONNAMES[TLX_CCO_k_NB_PROJECTIONS][TLX_CCO_k_PROJECTION_NAME_LENGTH] = {
    "UNDEFINED_PROJECTION", "MERCATOR", "LAMBERT", "UTM", "STEREO_POLAR", "CYLINDRIC_EQUIDISTANT"};

// A hemisphere, by the character code of its letter. Setters take 'S' for a latitude and 'W'
// for a longitude as the negative side, any other value as north or east.
enum TLX_CCO_e_POSITION : int
{
  TLX_CCO_e_NORTH = 'N',
  TLX_CCO_e_SOUTH = 'S',
  TLX_CCO_e_EAST = 'E',
  TLX_CCO_e_WEST = 'W'
};

// The known reference ellipsoids, indexed by TLX_CCO_e_ELLIPSOID. Only the two axes are
// stored; eccentricity and flattening are always derived from them.
constexpr int HvCcoEllipsoidNameLength = 20;

struct TLX_CCO_DefEllipsoid
{
  double halfA; // semi-major axis, metres
  double halfB; // semi-minor axis, metres
  char name[HvCcoEllipsoidNameLength];
};

inline constexpr TLX_CCO_DefEllipsoid TLX_CCO_DefEllipsoidTab[TLX_CCO_k_NB_ELLIPSOIDS] = {
    {0, 0, "Unknown\n"},
    {6378249.2, 6356515, "Clarke-1880(IGN)"},
    {6378388, 6356911.946, "Europe-50"},
    {6378135, 6356750.52, "WGS-72"},
    {6377397.155, 6356078.96, "Bessel 1841"},
    {6377276.345, 6356075.41, "Everest 1830"},
    {6378206.4, 6356583.8, "Clarke-1866"},
    {6378166, 6356784.29, "Mercury-59"},
    {6378150, 6356768.34, "Mercury-68"},
    {6378145, 6356759.77, "WGS-66(NWL-9D)"},
    {6378144, 6356757.34, "NWL-69"},
    {6378155, 6356770.3, "SAO-69"},
    {6378160, 6356774.516, "AIG-67(SAD-69)"},
    {6378140, 6356755.288, "AIG-1975"},
    {6378137, 6356752.314, "WGS-84"},
    {6378249.145, 6356514.87, "Clarke-1880(RGS)"},
    {0, 0, "UserDefined"},
};

#endif
