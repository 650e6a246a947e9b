/*
 * Wraps a netCDF file held in the `core` member behind calls addressed by variable, dimension and
 * attribute names, and reports failures through `k_unit` with the `k_system` system. A file is
 * opened, given its dimensions, variables and attributes, and then written or read. Each value
 * call resolves its variable by name, turns the caller's indices into a start corner with
 * `core.Corner`, and reads or writes one cell or one block. Library failures end the process
 * through the process-wide error mode, unless a double write has switched that mode to silent;
 * after that they are recorded and turned into reports by ReportLastLibraryError. Close writes the
 * values still held before it releases the file.
 */
#include "HvDfaNetCdfFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include <netcdf.h>

#include "HvDfaErrorMsg.h"
#include "HvDfaInfoMsg.h"
#include "HvStcCatManager.h"
#include "HvStcReport.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
// The unit through which every message of this file is sent; each message names `k_system` as its
// system.
const HvStcUnit k_unit("HvDfaNetCdfFile", "1.11");
// The library's I/O buffer: the record variables interleave in the file, so a smaller one is read
// and written again for every variable written over the same records.
constexpr size_t k_ioBufferSize = 1 << 20; // no-mutate: a buffer size, not a limit
constexpr int k_system = HvStc_k_systemDataFile;

// One entry of the type table that GetType searches: the exact text of a type and its enum value.
struct TypeName
{
  const char* text;
  HvDfa_e_ncType type;
};
// Matching is exact and case-sensitive: "Float" gives HvDfa_e_ncFloat, while "float" matches no
// entry and GetType fails.
constexpr TypeName k_typeNames[] = {
    {"NoType", HvDfa_e_ncNoType}, {"Byte", HvDfa_e_ncByte},   {"Char", HvDfa_e_ncChar},     {"Short", HvDfa_e_ncShort},
    {"Int", HvDfa_e_ncInt},       {"Float", HvDfa_e_ncFloat}, {"Double", HvDfa_e_ncDouble},
};

// The complement of the context message of a double write, made once: it is given at every write.
const std::string& TestCatch()
{
  // Allocated once and never freed, so the text stays valid even in reports made while static
  // objects are being destroyed.
  static const std::string* const text = new std::string("TEST CATCH");
  return *text;
}

// The indices of a scalar: none (the first -1 ends them).
constexpr std::array<long, 4> k_noIndices = {-1};
// The edges of a single value: one cell along each dimension.
constexpr size_t k_oneCell[] = {1, 1, 1, 1};
// The number of indices of the short, int and double single-value forms.
constexpr int k_threeIndices = 3;
} // namespace

// ---- Life cycle

HvDfaNetCdfFile::HvDfaNetCdfFile() = default;

// Open runs inside `k_unit.Catch`, with the build-failure message as its context.
HvDfaNetCdfFile::HvDfaNetCdfFile(const std::string& name, const std::string& mode)
{
  k_unit.Catch(k_system, __LINE__, HvDfaErrorMsg::k_buildNetCdfFileFailed, [&] { Open(name, mode); });
}

HvDfaNetCdfFile::~HvDfaNetCdfFile()
{
  // A destructor cannot fail: a file that did not reach the disk is still reported.
  const int code = Release();
  if (code != NC_NOERR)
    k_unit.Send(k_system, __LINE__, HvDfaErrorMsg::k_netCdfFileError, nc_strerror(code));
}

void HvDfaNetCdfFile::Open(const std::string& name, const std::string& mode) { Open(name, mode, name); }

// `name` is the path that is opened and `shown` is the text used in messages. A file that is
// already open is closed first, which writes its held values.
void HvDfaNetCdfFile::Open(const std::string& name, const std::string& mode, const std::string& shown)
{
  // The context joins the mode and the shown name: mode "w" and shown "out.nc" give "w out.nc".
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_netCdfFileError, mode + " " + shown, [&] {
    if (core.IsOpen())
      Close();
    // `core.Open` returns a nonzero library code on failure. The failure message then adds that
    // code's library text after " : ".
    if (const int code = core.Open(name, mode, k_ioBufferSize, shown))
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_netCdfCannotOpen,
                  mode + " " + shown + " : " + nc_strerror(code));
  });
}

// Returns the library's code from the release, which the destructor sends and Close fails on.
int HvDfaNetCdfFile::Release() { return core.Release(); }

// Held values are written only while the file is open, and always before Release, because a
// released file can take no more writes.
void HvDfaNetCdfFile::Close()
{
  if (core.IsOpen())
    WriteHeldValues();
  const int code = Release();
  // The data written since the last check may not have reached the file: never a silent loss.
  if (code != NC_NOERR)
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_netCdfFileError, nc_strerror(code));
}

// With no file open, Flush does nothing.
void HvDfaNetCdfFile::Flush()
{
  if (core.IsOpen())
    core.Sync();
}

// ---- Library errors

void HvDfaNetCdfFile::SetExitHook(ExitHook hook) { HvDfaNetCdfErrorMode::SetExitHook(hook); }

void HvDfaNetCdfFile::ResetErrorMode() { HvDfaNetCdfErrorMode::Reset(); }

void HvDfaNetCdfFile::EnterSilentMode() { HvDfaNetCdfErrorMode::EnterSilentMode(); }

// Turns an error that silent mode recorded into a report, under the TestCatch context.
void HvDfaNetCdfFile::ReportLastLibraryError()
{
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_netCdfFileError, TestCatch(), [&] {
    // The last error is process-wide: a failure of any file in silent mode sets it. It is not
    // cleared here.
    const int code = HvDfaNetCdfErrorMode::LastError();
    if (code == NC_NOERR)
      return;
    // Reported here: Close has nothing more to report.
    core.TakePending();
    // The pending code has already been taken from the core, so this failure is the only report of
    // it.
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_netCdfFileError, nc_strerror(code));
  });
}

// ---- Definition

void HvDfaNetCdfFile::AddDim(const std::string& name, long size) { core.DefineDim(name, size); }

// The one-dimension and two-dimension forms pass their dimension names, in order, as the
// variable's shape.
void HvDfaNetCdfFile::AddVar(const std::string& name, HvDfa_e_ncType type, const std::string& dim)
{
  core.DefineVar(name, type, {dim});
}

void HvDfaNetCdfFile::AddVar(const std::string& name, HvDfa_e_ncType type, const std::string& dim0,
                             const std::string& dim1)
{
  core.DefineVar(name, type, {dim0, dim1});
}

// A global text attribute of type NC_CHAR. An empty value defines an attribute of zero characters.
void HvDfaNetCdfFile::AddAtt(const std::string& name, const std::string& value)
{
  // The text's characters, without a terminating zero.
  core.DefineAtt(HvDfaNetCdfCore::k_global, name, NC_CHAR, value.size(), value.data());
}

template <class T>
void HvDfaNetCdfFile::AddVarAttribute(const std::string& var, const std::string& name, int type, size_t count,
                                      const T* values)
{
  // When the variable does not resolve, no attribute is defined.
  const Variable found = Resolve(var);
  if (found.IsValid())
    core.DefineAtt(found.Id(), name, type, count, values);
}

// The C++ type chooses the netCDF type: char gives NC_CHAR, unsigned char NC_BYTE, int NC_INT,
// float NC_FLOAT and double NC_DOUBLE. Text and byte vectors pass their whole length as the count.
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, char value)
{
  AddVarAttribute(var, name, NC_CHAR, 1, &value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, unsigned char value)
{
  AddVarAttribute(var, name, NC_BYTE, 1, &value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, int value)
{
  AddVarAttribute(var, name, NC_INT, 1, &value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, float value)
{
  AddVarAttribute(var, name, NC_FLOAT, 1, &value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, double value)
{
  AddVarAttribute(var, name, NC_DOUBLE, 1, &value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, const std::string& value)
{
  // The text's characters, without a terminating zero.
  AddVarAttribute(var, name, NC_CHAR, value.size(), value.data());
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name,
                                const std::vector<unsigned char>& values)
{
  AddVarAttribute(var, name, NC_BYTE, values.size(), values.data());
}

// ---- Existence

int HvDfaNetCdfFile::CheckDimNameExistence(const std::string& name) const { return core.HasDim(name) ? 1 : 0; }

int HvDfaNetCdfFile::CheckVarNameExistence(const std::string& name) const
{
  // The silent lookup keeps an existence check from reporting a missing variable. The result is 1
  // when the variable is found and 0 when it is not.
  return core.FindVariable(name, Missing::silent).IsValid() ? 1 : 0;
}

int HvDfaNetCdfFile::CheckAttNameExistence(const std::string& name) const
{
  return core.HasAtt(HvDfaNetCdfCore::k_global, name) ? 1 : 0;
}

int HvDfaNetCdfFile::CheckVarAttNameExistence(const std::string& var, const std::string& name) const
{
  // A variable that does not resolve gives 0 without asking for the attribute.
  const Variable found = Resolve(var);
  return found.IsValid() && core.HasAtt(found.Id(), name) ? 1 : 0;
}

HvDfaNetCdfFile::Variable HvDfaNetCdfFile::FindVariable(const std::string& name) const
{
  return core.FindVariable(name, Missing::silent);
}

// ---- Writing

template <class T>
void HvDfaNetCdfFile::PutOne(const Variable& var, const T& value, const Indices& indices, int indexCount)
{
  // An invalid handle comes from a lookup that has already reported the missing variable.
  if (!var.IsValid())
    return;
  // A variable of more dimensions than the member takes indices is not written.
  if (var.DimCount() > indexCount)
    return;
  // Corner fills `start` from the first DimCount indices. When it returns false, nothing is
  // written. `k_oneCell` makes the write cover a single value.
  size_t start[HvDfaNetCdfCore::k_maxDims] = {};
  if (core.Corner(var, var.DimCount(), indices.data(), start))
    core.Write(var, start, k_oneCell, &value);
}

void HvDfaNetCdfFile::PutValue(const std::string& var, unsigned char value, long i0, long i1, long i2, long i3)
{
  // The byte, char and float forms pass four indices. A variable of up to four dimensions can
  // therefore be written.
  PutOne(Resolve(var), value, {i0, i1, i2, i3}, HvDfaNetCdfCore::k_maxDims);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, char value, long i0, long i1, long i2, long i3)
{
  PutOne(Resolve(var), value, {i0, i1, i2, i3}, HvDfaNetCdfCore::k_maxDims);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, short value, long i0, long i1, long i2)
{
  // The short, int and double forms pass only three indices, so PutOne skips a variable of four
  // dimensions.
  PutOne(Resolve(var), value, {i0, i1, i2}, k_threeIndices);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, int value, long i0, long i1, long i2)
{
  PutOne(Resolve(var), value, {i0, i1, i2}, k_threeIndices);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, float value, long i0, long i1, long i2, long i3)
{
  PutOne(Resolve(var), value, {i0, i1, i2, i3}, HvDfaNetCdfCore::k_maxDims);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, double value, long i0, long i1, long i2)
{
  // Before the lookup, so that a missing variable is reported as k_netCdfFileError.
  EnterSilentMode();
  // The Variable form writes the value and then reports any library error recorded since silent
  // mode began.
  PutValue(Resolve(var), value, i0, i1, i2);
}

void HvDfaNetCdfFile::PutValue(const Variable& var, unsigned char value, long i0, long i1, long i2, long i3)
{
  PutOne(var, value, {i0, i1, i2, i3}, HvDfaNetCdfCore::k_maxDims);
}
void HvDfaNetCdfFile::PutValue(const Variable& var, char value, long i0, long i1, long i2, long i3)
{
  PutOne(var, value, {i0, i1, i2, i3}, HvDfaNetCdfCore::k_maxDims);
}
void HvDfaNetCdfFile::PutValue(const Variable& var, float value, long i0, long i1, long i2, long i3)
{
  PutOne(var, value, {i0, i1, i2, i3}, HvDfaNetCdfCore::k_maxDims);
}
// Silent mode stays on for the rest of the process until ResetErrorMode. From then on, library
// failures of every file are recorded instead of ending the process.
void HvDfaNetCdfFile::PutValue(const Variable& var, double value, long i0, long i1, long i2)
{
  EnterSilentMode();
  PutOne(var, value, {i0, i1, i2}, k_threeIndices);
  // Turns a failure of this write, or any earlier unreported one, into a report.
  ReportLastLibraryError();
}

void HvDfaNetCdfFile::PutText(const Variable& var, const std::string& text, const long* indices)
{
  if (!var.IsValid())
    return;
  // The first n - 1 indices place the text, and the last dimension holds its characters.
  const int n = var.DimCount();
  // The text runs along the last dimension, so a variable needs one to four dimensions.
  if (n < 1 || n > HvDfaNetCdfCore::k_maxDims)
    return;
  size_t start[HvDfaNetCdfCore::k_maxDims] = {};
  size_t count[HvDfaNetCdfCore::k_maxDims];
  std::copy(std::begin(k_oneCell), std::end(k_oneCell), count);
  // With n = 3, indices {2, 4} and the text "ABC", Corner fills the first two starts. The write
  // then covers counts {1, 1, 3} from position 0 of the last dimension.
  if (!core.Corner(var, n - 1, indices, start))
    return;
  start[n - 1] = 0;
  count[n - 1] = text.size();
  // An empty text writes nothing; the dimension keeps what it had.
  if (text.empty())
    return;
  // A fixed last dimension must hold the whole text: 10 characters for a size of 8 are refused
  // with NC_EEDGE and nothing is written. A negative size is not checked here.
  if (var.Size(n - 1) >= 0 && static_cast<long>(text.size()) > var.Size(n - 1)) // no-mutate: fixed sizes are 1 or more
    return core.Failed(NC_EEDGE);
  core.Write(var, start, count, text.data());
}

void HvDfaNetCdfFile::PutValue(const std::string& var, const std::string& value, long i0, long i1, long i2)
{
  // Three indices for the dimensions before the text's own, so a text variable can have at most
  // four dimensions.
  const long indices[] = {i0, i1, i2};
  PutText(Resolve(var), value, indices);
}

// Shared by the block reads and writes. It resolves `name` into `var`, fills `start` from `starts`
// and `count` from `edges`, and returns false when the variable, its shape or its corner is
// refused.
bool HvDfaNetCdfFile::NamedBlock(const std::string& name, const Indices& edges, const Indices& starts, Variable& var,
                                 size_t* start, size_t* count)
{
  var = Resolve(name);
  if (!HvDfaNetCdfCore::HasBlockShape(var))
    return false;
  if (!core.Corner(var, var.DimCount(), starts.data(), start))
    return false;
  // Only the variable's own dimensions are read: for a two-dimension variable, edges {10, 5, -1,
  // -1} give counts {10, 5}, and the trailing -1 values are never looked at.
  for (int d = 0; d < var.DimCount(); ++d)
  {
    // A negative edge within the variable's dimensions is refused with NC_EEDGE before any cell
    // moves.
    if (edges[d] < 0)
    {
      core.Failed(NC_EEDGE);
      return false;
    }
    count[d] = static_cast<size_t>(edges[d]);
  }
  return true;
}

template <class V>
void HvDfaNetCdfFile::WriteNamedBlock(const std::string& name, const V* values, const Indices& edges,
                                      const Indices& starts)
{
  Variable var;
  size_t start[HvDfaNetCdfCore::k_maxDims] = {};
  size_t count[HvDfaNetCdfCore::k_maxDims] = {};
  // A false result from NamedBlock leaves the file untouched.
  if (NamedBlock(name, edges, starts, var, start, count))
    core.Write(var, start, count, values);
}

template <class V>
void HvDfaNetCdfFile::ReadNamedBlock(const std::string& name, V* values, const Indices& edges, const Indices& starts)
{
  Variable var;
  size_t start[HvDfaNetCdfCore::k_maxDims] = {};
  size_t count[HvDfaNetCdfCore::k_maxDims] = {};
  // As with writing, nothing is read into `values` when NamedBlock refuses the block.
  if (NamedBlock(name, edges, starts, var, start, count))
    core.Read(var, start, count, values);
}

void HvDfaNetCdfFile::PutValues(const std::string& var, const unsigned char* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  WriteNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const char* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  WriteNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const short* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  WriteNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const int* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  WriteNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const float* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  WriteNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const double* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  WriteNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}

void HvDfaNetCdfFile::PutValues(const std::string& var, const std::string* texts, long firstCount, long secondCount,
                                long firstStart, long secondStart)
{
  const Variable found = Resolve(var);
  if (!found.IsValid())
    return;
  // A start of -1 means 0. Other starts are taken as given.
  const long first = firstStart == -1 ? 0 : firstStart;
  const long second = secondStart == -1 ? 0 : secondStart;
  // A variable of one dimension takes no index.
  if (found.DimCount() == 1)
    PutText(found, texts[0], nullptr);
  else if (found.DimCount() == 2)
  {
    for (long k = 0; k < firstCount; ++k)
    {
      const long indices[] = {first + k};
      PutText(found, texts[k], indices);
    }
  }
  else if (found.DimCount() == 3)
  {
    // The texts are laid out row by row: with firstCount 2, secondCount 3 and starts of -1,
    // texts[4] goes to indices (1, 1). A variable of no dimensions, or of more than three, gets
    // nothing.
    for (long k = 0; k < firstCount; ++k)
      for (long m = 0; m < secondCount; ++m)
      {
        const long indices[] = {first + k, second + m};
        PutText(found, texts[k * secondCount + m], indices);
      }
  }
}

template <class T>
void HvDfaNetCdfFile::PutValues(const Variable& var, const T* values, const size_t* start, const size_t* count)
{
  // The caller's start and count go to the core unchanged. They hold one entry per dimension of
  // the variable.
  core.WriteBlock(var, values, start, count);
}

template <class T>
void HvDfaNetCdfFile::GetValues(const Variable& var, T* values, const size_t* start, const size_t* count)
{
  core.ReadBlock(var, values, start, count);
}

template <class T>
T HvDfaNetCdfFile::GetFillValue(const Variable& var)
{
  return core.FillValue<T>(var);
}

// Any nonzero value turns prefill on.
void HvDfaNetCdfFile::SetPrefill(int on) { core.SetPrefill(on != 0); }

// The block forms through a variable found once, for the value types of the OceanSITES writer.
template void HvDfaNetCdfFile::PutValues(const Variable&, const unsigned char*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::PutValues(const Variable&, const char*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::PutValues(const Variable&, const float*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::PutValues(const Variable&, const double*, const size_t*, const size_t*);
// These explicit instantiations make the template bodies available to other units. A value type
// not listed here has no definition to link against.
template void HvDfaNetCdfFile::GetValues(const Variable&, unsigned char*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::GetValues(const Variable&, char*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::GetValues(const Variable&, float*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::GetValues(const Variable&, double*, const size_t*, const size_t*);
template unsigned char HvDfaNetCdfFile::GetFillValue(const Variable&);
template char HvDfaNetCdfFile::GetFillValue(const Variable&);
template float HvDfaNetCdfFile::GetFillValue(const Variable&);
template double HvDfaNetCdfFile::GetFillValue(const Variable&);

// ---- Reading

template <class T>
T HvDfaNetCdfFile::GetOne(const std::string& name, const Indices& indices)
{
  // A text runs along the last dimension, at three indices at most.
  if constexpr (std::is_same_v<T, std::string>)
  {
    // Text goes to GetStringValue, which takes only the first three indices, because the last
    // dimension holds the characters.
    return GetStringValue(name, indices[0], indices[1], indices[2]);
  }
  else
  {
    // Value-initialised, so a missing variable, an unsupported shape or a refused corner returns
    // 0.
    T value{};
    const Variable var = Resolve(name);
    if (!var.IsValid() || var.DimCount() > HvDfaNetCdfCore::k_maxDims)
      return value;
    size_t start[HvDfaNetCdfCore::k_maxDims] = {};
    if (core.Corner(var, var.DimCount(), indices.data(), start))
      core.Read(var, start, k_oneCell, &value);
    return value;
  }
}

unsigned char HvDfaNetCdfFile::GetUCharValue(const std::string& var, long i0, long i1, long i2, long i3)
{
  return GetOne<unsigned char>(var, {i0, i1, i2, i3});
}
char HvDfaNetCdfFile::GetCharValue(const std::string& var, long i0, long i1, long i2, long i3)
{
  return GetOne<char>(var, {i0, i1, i2, i3});
}
short HvDfaNetCdfFile::GetShortValue(const std::string& var, long i0, long i1, long i2, long i3)
{
  return GetOne<short>(var, {i0, i1, i2, i3});
}
int HvDfaNetCdfFile::GetIntValue(const std::string& var, long i0, long i1, long i2, long i3)
{
  return GetOne<int>(var, {i0, i1, i2, i3});
}
float HvDfaNetCdfFile::GetFloatValue(const std::string& var, long i0, long i1, long i2, long i3)
{
  return GetOne<float>(var, {i0, i1, i2, i3});
}
double HvDfaNetCdfFile::GetDoubleValue(const std::string& var, long i0, long i1, long i2, long i3)
{
  return GetOne<double>(var, {i0, i1, i2, i3});
}

// Reads the whole last dimension at the given indices. It returns an empty text for a missing
// variable, for a variable of no dimensions or of more than four, or for a refused corner.
std::string HvDfaNetCdfFile::GetStringValue(const std::string& var, long i0, long i1, long i2)
{
  const Variable found = Resolve(var);
  const int n = found.DimCount();
  if (!found.IsValid() || n < 1 || n > HvDfaNetCdfCore::k_maxDims)
    return std::string();
  const long indices[] = {i0, i1, i2};
  size_t start[HvDfaNetCdfCore::k_maxDims] = {};
  size_t count[HvDfaNetCdfCore::k_maxDims];
  std::copy(std::begin(k_oneCell), std::end(k_oneCell), count);
  if (!core.Corner(found, n - 1, indices, start))
    return std::string();
  // The whole length of the last dimension, which may be the record dimension.
  const size_t length = core.LastLength(found);
  start[n - 1] = 0;
  count[n - 1] = length;
  // A last dimension of length 8 holding "AB" and six NULs gives "AB", and one holding "XY" and
  // six blanks gives "XY". When there is no NUL, the find yields npos and the min keeps the whole
  // text.
  std::string text(length, '\0');
  // A length of 0 skips the read and returns an empty text.
  if (length > 0)
    core.Read(found, start, count, &text[0]);
  text.erase(std::min(text.find('\0'), text.size()));
  text.resize(HvStcTools_StripTrailingBlanks(text).size());
  return text;
}

template <class T>
void HvDfaNetCdfFile::GetChecked(const std::string& name, T& value, const Indices& indices)
{
  // A missing variable is failed with k_noNetCdfVariable before any read. All of it runs inside
  // the read-failure context.
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readNetCdfValueFailed, [&] {
    if (CheckVarNameExistence(name) == 0)
      k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_noNetCdfVariable, name);
    value = GetOne<T>(name, indices);
  });
}

void HvDfaNetCdfFile::GetValue(const std::string& var, unsigned char& value, long i0, long i1, long i2, long i3)
{
  GetChecked(var, value, {i0, i1, i2, i3});
}
void HvDfaNetCdfFile::GetValue(const std::string& var, char& value, long i0, long i1, long i2, long i3)
{
  GetChecked(var, value, {i0, i1, i2, i3});
}
void HvDfaNetCdfFile::GetValue(const std::string& var, short& value, long i0, long i1, long i2, long i3)
{
  GetChecked(var, value, {i0, i1, i2, i3});
}
void HvDfaNetCdfFile::GetValue(const std::string& var, int& value, long i0, long i1, long i2, long i3)
{
  GetChecked(var, value, {i0, i1, i2, i3});
}
void HvDfaNetCdfFile::GetValue(const std::string& var, float& value, long i0, long i1, long i2, long i3)
{
  GetChecked(var, value, {i0, i1, i2, i3});
}
void HvDfaNetCdfFile::GetValue(const std::string& var, double& value, long i0, long i1, long i2, long i3)
{
  GetChecked(var, value, {i0, i1, i2, i3});
}
void HvDfaNetCdfFile::GetValue(const std::string& var, std::string& value, long i0, long i1, long i2)
{
  GetChecked(var, value, {i0, i1, i2});
}

void HvDfaNetCdfFile::GetValues(const std::string& var, unsigned char* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  ReadNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, char* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  ReadNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, short* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  ReadNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, int* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  ReadNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, float* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  ReadNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, double* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  ReadNamedBlock(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}

void HvDfaNetCdfFile::GetValues(const std::string& var, std::string* texts, long firstCount, long secondCount,
                                long firstStart, long secondStart)
{
  // A missing variable is reported by the text GetValue.
  if (CheckVarNameExistence(var) == 0)
  {
    std::string ignored;
    // The read of a missing variable only sends the same missing-variable report as the
    // single-text GetValue. Nothing is written into `texts`.
    GetChecked(var, ignored, k_noIndices);
    return;
  }
  const int n = GetNumberOfVarDims(var);
  const long first = firstStart == -1 ? 0 : firstStart;
  const long second = secondStart == -1 ? 0 : secondStart;
  // Same layout as the text PutValues: texts[k * secondCount + m] is read from indices (first + k,
  // second + m). Any other dimension count reads nothing.
  if (n == 1)
    GetChecked(var, texts[0], k_noIndices);
  else if (n == 2)
    for (long k = 0; k < firstCount; ++k)
      GetChecked(var, texts[k], {first + k});
  else if (n == 3)
    for (long k = 0; k < firstCount; ++k)
      for (long m = 0; m < secondCount; ++m)
        GetChecked(var, texts[k * secondCount + m], {first + k, second + m});
}

template <class T>
void HvDfaNetCdfFile::CheckAndGet(const std::string& name, T& value)
{
  // A missing scalar only adds a warning naming it, leaving `value` as the caller passed it.
  k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_readNetCdfScalarFailed, [&] {
    if (CheckVarNameExistence(name) != 0)
      GetChecked(name, value, k_noIndices);
    else
      HvStc_g_report.AddWarning(HvStc_g_catManager.GetInfo(k_system, HvDfaInfoMsg::k_missingVariable) + name);
  });
}

void HvDfaNetCdfFile::CheckAndGetValue(const std::string& var, char& value) { CheckAndGet(var, value); }
void HvDfaNetCdfFile::CheckAndGetValue(const std::string& var, float& value) { CheckAndGet(var, value); }
void HvDfaNetCdfFile::CheckAndGetValue(const std::string& var, double& value) { CheckAndGet(var, value); }

void HvDfaNetCdfFile::CheckAndGetValue(const std::string& var, std::string& value)
{
  // Cleared first, so a missing text variable leaves an empty text rather than the caller's old
  // one.
  value.clear();
  CheckAndGet(var, value);
}

// ---- Information

int HvDfaNetCdfFile::GetNumberOfDims() const { return core.DimCount(); }
int HvDfaNetCdfFile::GetNumberOfVars() const { return core.VarCount(); }
int HvDfaNetCdfFile::GetNumberOfAtts() const { return core.AttCount(HvDfaNetCdfCore::k_global); }

int HvDfaNetCdfFile::GetNumberOfVarDims(const std::string& var) const { return Resolve(var).DimCount(); }

int HvDfaNetCdfFile::GetNumberOfVarAtts(const std::string& var) const
{
  const Variable found = Resolve(var);
  // A missing variable counts 0 attributes.
  return found.IsValid() ? core.AttCount(found.Id()) : 0;
}

std::string HvDfaNetCdfFile::GetDimName(int position) const { return core.DimName(position); }

std::string HvDfaNetCdfFile::GetVarName(int position) const { return core.VarName(position); }

std::string HvDfaNetCdfFile::GetAttName(int position) const
{
  return core.AttName(HvDfaNetCdfCore::k_global, position);
}

std::string HvDfaNetCdfFile::GetVarAttName(const std::string& var, int position) const
{
  const Variable found = Resolve(var);
  // A missing variable gives an empty name, which GetVarAtt's position form takes as no attribute.
  return found.IsValid() ? core.AttName(found.Id(), position) : std::string();
}

long HvDfaNetCdfFile::GetDimSize(const std::string& dim) const
{
  const int found = core.DimId(dim);
  // An unknown dimension name gives a size of 0.
  return found >= 0 ? core.DimLength(found) : 0;
}

long HvDfaNetCdfFile::GetVarDimSize(const std::string& var, int position) const
{
  const Variable found = Resolve(var);
  // A missing variable, or a negative id from VarDimId, gives 0.
  const int dim = found.IsValid() ? core.VarDimId(found, position) : -1;
  return dim >= 0 ? core.DimLength(dim) : 0;
}

void HvDfaNetCdfFile::GetAttValue(const std::string& name, std::string& value) const
{
  // On an open file, a missing attribute fails with NC_ENOTATT and `value` is left unchanged.
  if (core.IsOpen() && !core.HasAtt(HvDfaNetCdfCore::k_global, name))
    return core.Failed(NC_ENOTATT);
  value = core.AttText(HvDfaNetCdfCore::k_global, name);
}

void HvDfaNetCdfFile::GetVarAttValue(const std::string& var, const std::string& name, float& value) const
{
  const Variable found = Resolve(var);
  // A missing variable leaves `value` unchanged. The same holds for the text form below.
  if (found.IsValid())
    value = core.AttFloat(found.Id(), name);
}

void HvDfaNetCdfFile::GetVarAttValue(const std::string& var, const std::string& name, std::string& value) const
{
  const Variable found = Resolve(var);
  if (found.IsValid())
    value = core.AttText(found.Id(), name);
}

// ---- The library's objects

NcDim* HvDfaNetCdfFile::GetDim(const std::string& name) const { return core.DimObject(name); }

NcDim* HvDfaNetCdfFile::GetDim(int position) const { return core.DimObject(position); }

NcVar* HvDfaNetCdfFile::GetVar(const std::string& name) const
{
  // The variable of the core's lookup, so that a name is taken as the core takes it.
  const Variable found = Resolve(name);
  return found.IsValid() ? GetVar(found.Id()) : nullptr;
}

NcVar* HvDfaNetCdfFile::GetVar(int position) const { return core.VarObject(position); }

NcAtt* HvDfaNetCdfFile::GetAtt(const std::string& name) const { return core.AttObject(name); }

NcAtt* HvDfaNetCdfFile::GetAtt(int position) const
{
  const std::string name = GetAttName(position);
  // A position with no attribute name gives a null pointer.
  return name.empty() ? nullptr : GetAtt(name);
}

NcAtt* HvDfaNetCdfFile::GetVarAtt(const std::string& var, const std::string& name) const
{
  NcVar* found = GetVar(var);
  // The attribute is looked up only on a variable that resolves; otherwise the result is null.
  return found != nullptr ? core.AttObject(*found, name) : nullptr;
}

NcAtt* HvDfaNetCdfFile::GetVarAtt(const std::string& var, int position) const
{
  const std::string name = GetVarAttName(var, position);
  return name.empty() ? nullptr : GetVarAtt(var, name);
}

NcDim* HvDfaNetCdfFile::GetVarDim(const std::string& var, int position) const
{
  NcVar* found = GetVar(var);
  return found != nullptr ? core.DimObject(*found, position) : nullptr;
}

// Sets the core's corner for a variable from up to four indices, where the first -1 ends them.
void HvDfaNetCdfFile::SetCur(const std::string& var, long i0, long i1, long i2, long i3)
{
  const Variable described = Resolve(var);
  if (!described.IsValid())
    return;
  const long indices[] = {i0, i1, i2, i3};
  // Counts the indices before the first -1: {3, 7, -1, -1} gives 2, and four real indices give 4.
  const int given = static_cast<int>(std::find(indices, indices + 4, -1L) - indices);
  // Indices beyond the variable's dimensions have no place in its corner.
  if (given > described.DimCount())
    return core.Failed(NC_EINVALCOORDS);
  size_t start[HvDfaNetCdfCore::k_maxDims] = {};
  // Corner is never asked for more than the four starts that `start` holds.
  if (!core.Corner(described, std::min(described.DimCount(), HvDfaNetCdfCore::k_maxDims), indices, start))
    return;
  // The dimensions past the first four start at 0.
  std::vector<long> corner(static_cast<size_t>(std::max(described.DimCount(), HvDfaNetCdfCore::k_maxDims)));
  // The vector holds at least four entries, so all four starts fit. For a six-dimension variable,
  // entries 4 and 5 stay 0.
  std::copy(start, start + HvDfaNetCdfCore::k_maxDims, corner.begin());
  core.SetCorner(described, corner.data());
}

// A linear search of the type table: the first exact match wins. Text matching no entry fails with
// k_unknownNetCdfType inside the type-failure context.
HvDfa_e_ncType HvDfaNetCdfFile::GetType(const std::string& text)
{
  return k_unit.Guard(k_system, __LINE__, HvDfaErrorMsg::k_getNetCdfTypeFailed, [&] {
    for (const TypeName& entry : k_typeNames)
      if (text == entry.text)
        return entry.type;
    k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_unknownNetCdfType, text);
  });
}
