/*
 * A parameter's code, GF3 code, label and unit, all starting at the undefined marker; equality
 * needs all four texts to match exactly.
 */
#include "HvDatPhysicalParameter.h"

#include "HvDatDefs.h"

HvDatPhysicalParameter::HvDatPhysicalParameter()
    : code(HvDat_k_undefinedString), gf3Code(HvDat_k_undefinedString), label(HvDat_k_undefinedString),
      unit(HvDat_k_undefinedString)
{
}

HvDatPhysicalParameter::~HvDatPhysicalParameter() = default;

bool HvDatPhysicalParameter::operator==(const HvDatPhysicalParameter& other) const
{
  return code == other.code && gf3Code == other.gf3Code && label == other.label && unit == other.unit;
}
