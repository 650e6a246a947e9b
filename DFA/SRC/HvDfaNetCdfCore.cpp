#include "HvDfaNetCdfCore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include <netcdf.h>

namespace
{
// The size a new file starts with: the library's default.
constexpr size_t k_initialSize = 0; // no-mutate: a size hint, not a limit

// The library's calls that move a block of values of one type, held in memory as Cell.
template <class Cell>
struct BlockCalls
{
  int (*put)(int, int, const size_t*, const size_t*, const Cell*);
  int (*get)(int, int, const size_t*, const size_t*, Cell*);
};

// How a value type is held for the library: as itself, but a netCDF byte, which travels as the
// library's signed char, bit for bit.
template <class T>
struct CellOf
{
  using type = T;
};
template <>
struct CellOf<unsigned char>
{
  using type = signed char;
};
template <class T>
using Cell = typename CellOf<T>::type;

template <class T>
struct Type
{
};
constexpr BlockCalls<signed char> CallsFor(Type<unsigned char>) { return {nc_put_vara_schar, nc_get_vara_schar}; }
constexpr BlockCalls<char> CallsFor(Type<char>) { return {nc_put_vara_text, nc_get_vara_text}; }
constexpr BlockCalls<short> CallsFor(Type<short>) { return {nc_put_vara_short, nc_get_vara_short}; }
constexpr BlockCalls<int> CallsFor(Type<int>) { return {nc_put_vara_int, nc_get_vara_int}; }
constexpr BlockCalls<float> CallsFor(Type<float>) { return {nc_put_vara_float, nc_get_vara_float}; }
constexpr BlockCalls<double> CallsFor(Type<double>) { return {nc_put_vara_double, nc_get_vara_double}; }

template <class T>
int WriteCells(int file, int var, const size_t* start, const size_t* count, const T* values)
{
  return CallsFor(Type<T>()).put(file, var, start, count, reinterpret_cast<const Cell<T>*>(values));
}
template <class T>
int ReadCells(int file, int var, const size_t* start, const size_t* count, T* values)
{
  return CallsFor(Type<T>()).get(file, var, start, count, reinterpret_cast<Cell<T>*>(values));
}

// Why an existing file cannot be opened with the flags: the library's error code, 0 when it can.
// The library's object interface, which hands out its objects of the file, keeps the dimensions
// and variables of a file in arrays of fixed size and reads their names into buffers of
// NC_MAX_NAME characters; an existing file beyond those limits is refused as not valid instead of
// overrunning them.
int OpeningError(const std::string& path, int flags)
{
  int id = -1; // no-mutate: read only after the library set it
  if (const int code = nc_open(path.c_str(), flags, &id))
    return code;
  int dims = 0; // no-mutate: read only after the library set it
  int vars = 0; // no-mutate: read only after the library set it
  int code = nc_inq_ndims(id, &dims);
  if (code == NC_NOERR)
    code = nc_inq_nvars(id, &vars);
  if (code == NC_NOERR && dims > NC_MAX_DIMS)
    code = NC_EMAXDIMS;
  if (code == NC_NOERR && vars > NC_MAX_VARS)
    code = NC_EMAXVARS;
  char name[NC_MAX_NAME + 1]; // no-mutate: the longest name and its NUL, an overrun seen by the sanitizer only
  for (int d = 0; code == NC_NOERR && d < dims; ++d)
  {
    code = nc_inq_dimname(id, d, name);
    if (code == NC_NOERR && std::strlen(name) >= NC_MAX_NAME)
      code = NC_EMAXNAME;
  }
  for (int v = 0; code == NC_NOERR && v < vars; ++v)
  {
    int varDims = 0;
    code = nc_inq_varname(id, v, name);
    if (code == NC_NOERR && std::strlen(name) >= NC_MAX_NAME)
      code = NC_EMAXNAME;
    if (code == NC_NOERR) // no-mutate: the library writes no variable beyond its limit to test with
      code = nc_inq_varndims(id, v, &varDims);
    // no-mutate below: the library writes no variable beyond its limit to test with
    if (code == NC_NOERR && varDims > NC_MAX_VAR_DIMS) // no-mutate: see above
      code = NC_EMAXDIMS;
  }
  nc_close(id);
  return code;
}

// The library's number of a variable or of the file's globals.
int VarOrGlobal(int var) { return var == HvDfaNetCdfCore::k_global ? NC_GLOBAL : var; }

// The file object reads a name into a buffer of NC_MAX_NAME characters, its terminating zero
// included: a longer one would overrun it.
bool NameFits(const std::string& name) { return name.size() < NC_MAX_NAME; }
} // namespace

// ---- Life cycle

int HvDfaNetCdfCore::Open(const std::string& name, const std::string& mode, size_t bufferSize)
{
  return Open(name, mode, bufferSize, name);
}

int HvDfaNetCdfCore::Open(const std::string& name, const std::string& mode, size_t bufferSize, const std::string& shown)
{
  const NcFile::FileMode fileMode = mode == HvDfa_k_replace ? NcFile::Replace
                                    : mode == HvDfa_k_new   ? NcFile::New
                                    : mode == HvDfa_k_write ? NcFile::Write
                                                            : NcFile::ReadOnly;
  const bool create = fileMode == NcFile::Replace || fileMode == NcFile::New;
  if (!create)
    if (const int code = OpeningError(name, fileMode == NcFile::Write ? NC_WRITE : NC_NOWRITE))
      return code;
  HvDfaNetCdfErrorMode::SilenceObjectInterface();
  path = shown;
  size_t buffer = bufferSize;
  errno = 0;
  ncFile = std::make_unique<File>(name.c_str(), fileMode, &buffer, k_initialSize);
  const int systemError = errno;
  // The library's first call looks for optional files of its own (.ncrc, .daprc, ...): what
  // that leaves in the system error number is no error of the run.
  errno = 0;
  if (!ncFile->is_valid())
  {
    id = k_noFile;
    // The file object keeps no reason: a creation fails on the system's, which the library's
    // codes are, and so does an opening whose file went in between; the library's own code for
    // a name already taken.
    if (fileMode == NcFile::New && systemError == EEXIST)
      return NC_EEXIST;
    return systemError != 0 ? systemError : NC_EIO;
  }
  id = ncFile->id();
  return NC_NOERR;
}

int HvDfaNetCdfCore::Release()
{
  if (ncFile != nullptr)
  {
    const std::unique_ptr<File> closing(std::move(ncFile));
    const bool valid = id != k_noFile;
    id = k_noFile;
    // The invalid file object of a failed Open has nothing to close.
    if (valid)
      if (const int code = HvDfaNetCdfErrorMode::Call([&] { return closing->close() != 0; }, NC_EBADID))
        Failed(code);
  }
  // A failed close, else a write failure still pending.
  const int failure = errors.TakePending();
  path.clear();
  return failure;
}

void HvDfaNetCdfCore::Sync()
{
  if (!EnterMode(false))
    return;
  // The file object's own sync reads every name again, and gives new name texts to the objects
  // handed out; the data alone needs putting on the disk.
  if (const int code = nc_sync(id))
    Failed(code);
}

// ---- Failures and modes

void HvDfaNetCdfCore::Failed(int code) const { errors.Failed(code, path); }

bool HvDfaNetCdfCore::Owns(const Variable& var) const
{
  // A handle of another file, or of a file since closed, names another variable or none.
  if (var.fileId == id)
    return true;
  Failed(NC_EBADID);
  return false;
}

bool HvDfaNetCdfCore::EnterMode(bool define) const
{
  // Without a file the library would refuse the call.
  if (id == k_noFile)
  {
    Failed(NC_EBADID);
    return false;
  }
  if (ncFile->Defining() == define)
    return true;
  // Through the file object, which keeps its own account of the mode.
  if (const int code = HvDfaNetCdfErrorMode::Call(
          [&] { return (define ? ncFile->define_mode() : ncFile->data_mode()) != 0; },
          define ? NC_ENOTINDEFINE : NC_EINDEFINE)) // no-mutate: the library leaves its code for a refused change
  {
    Failed(code);
    return false;
  }
  return true;
}

// ---- Definition

void HvDfaNetCdfCore::DefineDim(const std::string& name, long size)
{
  if (!EnterMode(true))
    return;
  // A negative size is no size: the library would take it as a huge one.
  if (size < 0)
    return Failed(NC_EDIMSIZE);
  // The file object keeps at most NC_MAX_DIMS dimensions, in an array of that size.
  if (DimCount() >= NC_MAX_DIMS)
    return Failed(NC_EMAXDIMS);
  if (!NameFits(name))
    return Failed(NC_EMAXNAME);
  // The object that the file object makes for a name in use would never be freed.
  int taken = -1; // no-mutate: set by the library, never read
  if (nc_inq_dimid(id, name.c_str(), &taken) == NC_NOERR)
    return Failed(NC_ENAMEINUSE);
  if (const int code =
          HvDfaNetCdfErrorMode::Call([&] { return ncFile->add_dim(name.c_str(), size) != nullptr; }, NC_EBADDIM))
    Failed(code);
}

void HvDfaNetCdfCore::DefineVar(const std::string& name, int type, const std::vector<std::string>& dims)
{
  std::vector<const NcDim*> dimObjects;
  for (const std::string& dim : dims)
  {
    const int found = DimId(dim);
    // A missing dimension must not define a variable without it.
    if (found < 0)
      return;
    dimObjects.push_back(ncFile->get_dim(found));
  }
  if (!EnterMode(true))
    return;
  // The file object keeps at most NC_MAX_VARS variables, in an array of that size.
  if (VarCount() >= NC_MAX_VARS)
    return Failed(NC_EMAXVARS);
  if (!NameFits(name))
    return Failed(NC_EMAXNAME);
  // The file object never frees what it took for a definition that fails; a name in use is the
  // failure a caller meets (the others it tests first: the writer refuses codes that are no names).
  int taken = -1; // no-mutate: set by the library, never read
  if (nc_inq_varid(id, name.c_str(), &taken) == NC_NOERR)
    return Failed(NC_ENAMEINUSE);
  if (const int code = HvDfaNetCdfErrorMode::Call(
          [&] {
            return ncFile->add_var(name.c_str(), static_cast<NcType>(type), static_cast<int>(dimObjects.size()),
                                   dimObjects.data()) != nullptr;
          },
          NC_EBADTYPE))
    Failed(code);
}

void HvDfaNetCdfCore::DefineAtt(int var, const std::string& name, int type, size_t count, const void* values)
{
  if (!EnterMode(true))
    return;
  if (const int code = nc_put_att(id, VarOrGlobal(var), name.c_str(), type, count, values))
    Failed(code);
}

// ---- Lookups

bool HvDfaNetCdfCore::HasDim(const std::string& name) const
{
  int dim = -1;                // no-mutate: read only after the library set it
  char found[NC_MAX_NAME + 1]; // no-mutate: the longest name and its NUL, an overrun seen by the sanitizer only
  // The library's lookup normalises the name first; an existence test answers for the exact text.
  return nc_inq_dimid(id, name.c_str(), &dim) == NC_NOERR && nc_inq_dimname(id, dim, found) == NC_NOERR &&
         name == found;
}

int HvDfaNetCdfCore::DimId(const std::string& name) const
{
  int dim = -1; // no-mutate: read only after the library set it
  if (const int code = nc_inq_dimid(id, name.c_str(), &dim))
  {
    Failed(code);
    return -1; // no-mutate: any negative number is no dimension
  }
  return dim;
}

HvDfaNetCdfCore::Variable HvDfaNetCdfCore::FindVariable(const std::string& name, Missing missing) const
{
  const bool reported = missing == Missing::reported;
  int var = -1; // no-mutate: read only after the library set it
  int code = nc_inq_varid(id, name.c_str(), &var);
  // The library's lookup normalises the name first; the silent one, an existence test, answers
  // for the exact text only.
  char found[NC_MAX_NAME + 1]; // no-mutate: the longest name and its NUL, an overrun seen by the sanitizer only
  if (code == NC_NOERR && !reported && (nc_inq_varname(id, var, found) != NC_NOERR || name != found))
    code = NC_ENOTVAR;
  if (code == NC_NOERR)
    return Describe(var);
  if (reported)
    Failed(code);
  return Variable();
}

HvDfaNetCdfCore::Variable HvDfaNetCdfCore::Describe(int varId) const
{
  Variable described;
  int dimIds[NC_MAX_VAR_DIMS] = {};
  nc_type type = NC_NAT;
  int code = nc_inq_varndims(id, varId, &described.dimCount);
  if (code == NC_NOERR)
    code = nc_inq_vartype(id, varId, &type);
  // The library holds no variable of more than NC_MAX_VAR_DIMS dimensions.
  if (code == NC_NOERR)
    code = nc_inq_vardimid(id, varId, dimIds);
  if (code != NC_NOERR)
  {
    Failed(code);
    return Variable();
  }
  int unlimited = -1; // no-mutate: the library sets it, -1 when the file has no unlimited dimension
  nc_inq_unlimdim(id, &unlimited);
  const int indexed = std::min(described.dimCount, k_maxDims);
  for (int d = 0; d < indexed; ++d)
  {
    size_t length = 0;
    nc_inq_dimlen(id, dimIds[d], &length);
    described.sizes[d] = dimIds[d] == unlimited ? k_unlimitedSize : static_cast<long>(length);
  }
  described.fileId = id;
  described.id = varId;
  described.type = type;
  return described;
}

bool HvDfaNetCdfCore::HasAtt(int var, const std::string& name) const
{
  int att = -1;                // no-mutate: read only after the lookup set it
  char found[NC_MAX_NAME + 1]; // no-mutate: the longest name and its NUL, an overrun seen by the sanitizer only
  return nc_inq_attid(id, VarOrGlobal(var), name.c_str(), &att) == NC_NOERR &&
         nc_inq_attname(id, VarOrGlobal(var), att, found) == NC_NOERR && name == found;
}

// ---- Information

template <class F>
int HvDfaNetCdfCore::Count(F&& inquire) const
{
  int count = 0;
  // Without a file the library leaves the count as it is.
  inquire(&count);
  return count;
}

int HvDfaNetCdfCore::DimCount() const
{
  return Count([&](int* count) { return nc_inq_ndims(id, count); });
}
int HvDfaNetCdfCore::VarCount() const
{
  return Count([&](int* count) { return nc_inq_nvars(id, count); });
}
int HvDfaNetCdfCore::AttCount(int var) const
{
  return Count([&](int* count) { return nc_inq_varnatts(id, VarOrGlobal(var), count); });
}

template <class F>
std::string HvDfaNetCdfCore::Named(F&& inquire) const
{
  char name[NC_MAX_NAME + 1]; // no-mutate: the longest name and its NUL, an overrun seen by the sanitizer only
  if (const int code = inquire(name))
  {
    Failed(code);
    return std::string();
  }
  return name;
}

std::string HvDfaNetCdfCore::DimName(int position) const
{
  return Named([&](char* name) { return nc_inq_dimname(id, position, name); });
}
std::string HvDfaNetCdfCore::VarName(int position) const
{
  return Named([&](char* name) { return nc_inq_varname(id, position, name); });
}
std::string HvDfaNetCdfCore::AttName(int var, int position) const
{
  return Named([&](char* name) { return nc_inq_attname(id, VarOrGlobal(var), position, name); });
}

long HvDfaNetCdfCore::DimLength(int dim) const
{
  size_t length = 0;
  // The dimension's number comes from the library; only a file that is not open fails here.
  if (const int code = nc_inq_dimlen(id, dim, &length))
    Failed(code);
  return static_cast<long>(length);
}

int HvDfaNetCdfCore::VarDimId(const Variable& var, int position) const
{
  int dimIds[NC_MAX_VAR_DIMS] = {};
  if (!Owns(var))
    return -1;
  if (position < 0 || position >= var.dimCount)
  {
    Failed(NC_EBADDIM);
    return -1; // no-mutate: any negative number is no dimension
  }
  if (const int code = nc_inq_vardimid(id, var.id, dimIds))
  {
    Failed(code);
    return -1;
  }
  return dimIds[position];
}

std::string HvDfaNetCdfCore::AttText(int var, const std::string& name) const
{
  nc_type type = NC_NAT;
  size_t length = 0; // no-mutate: read only after the library set it
  const int at = VarOrGlobal(var);
  if (const int code = nc_inq_att(id, at, name.c_str(), &type, &length))
  {
    Failed(code);
    return std::string();
  }
  if (length < 1)
    return std::string();
  if (type == NC_CHAR || type == NC_BYTE || type == NC_UBYTE)
  {
    // Text and bytes alike: the characters up to the first zero one.
    std::string text(length, '\0');
    if (nc_get_att(id, at, name.c_str(), &text[0]) != NC_NOERR)
      return std::string();
    return text.substr(0, text.find('\0'));
  }
  std::unique_ptr<double[]> values(new double[length]);
  // Every numeric value fits a double.
  if (nc_get_att_double(id, at, name.c_str(), values.get()) != NC_NOERR)
    return std::string();
  char text[32]; // no-mutate: a buffer that holds any number as "%g" or "%.0f" of an int
  const bool integral = type == NC_SHORT || type == NC_INT;
  std::snprintf(text, sizeof text, integral ? "%.0f" : "%g", values[0]);
  return text;
}

float HvDfaNetCdfCore::AttFloat(int var, const std::string& name) const
{
  nc_type type = NC_NAT;
  size_t length = 0; // no-mutate: read only after the library set it
  const int at = VarOrGlobal(var);
  if (const int code = nc_inq_att(id, at, name.c_str(), &type, &length))
  {
    Failed(code);
    return 0.0f;
  }
  // An attribute without values has no first value to give.
  if (length < 1)
    return 0.0f;
  if (type == NC_CHAR)
  {
    std::string text(length, '\0');
    nc_get_att_text(id, at, name.c_str(), &text[0]);
    return static_cast<float>(static_cast<signed char>(text[0]));
  }
  std::unique_ptr<double[]> values(new double[length]);
  nc_get_att_double(id, at, name.c_str(), values.get());
  return static_cast<float>(values[0]);
}

// ---- Values

bool HvDfaNetCdfCore::Corner(const Variable& var, int count, const long* indices, size_t* start) const
{
  bool ended = false;
  for (int d = 0; d < count; ++d)
  {
    // The first -1 ends the indices: the remaining dimensions start at 0.
    ended = ended || indices[d] == -1;
    if (ended)
    {
      start[d] = 0;
      continue;
    }
    // Checked here, with the library's code for it: an index below -1 would reach it as a huge one.
    if (indices[d] < 0 || (var.sizes[d] != k_unlimitedSize && indices[d] >= var.sizes[d]))
    {
      Failed(NC_EINVALCOORDS);
      return false;
    }
    start[d] = static_cast<size_t>(indices[d]);
  }
  return true;
}

template <class T>
void HvDfaNetCdfCore::Read(const Variable& var, const size_t* start, const size_t* count, T* values)
{
  if (!Owns(var) || !EnterMode(false))
    return;
  if (const int code = ReadCells(id, var.id, start, count, values))
    Failed(code);
}

template <class T>
void HvDfaNetCdfCore::Write(const Variable& var, const size_t* start, const size_t* count, const T* values)
{
  if (!Owns(var) || !EnterMode(false))
    return;
  if (const int code = WriteCells(id, var.id, start, count, values))
    Failed(code);
}

// The library checks a block against the dimensions itself.
template <class T>
void HvDfaNetCdfCore::ReadBlock(const Variable& var, T* values, const size_t* start, const size_t* count)
{
  if (HasBlockShape(var))
    Read(var, start, count, values);
}

template <class T>
void HvDfaNetCdfCore::WriteBlock(const Variable& var, const T* values, const size_t* start, const size_t* count)
{
  if (HasBlockShape(var))
    Write(var, start, count, values);
}

size_t HvDfaNetCdfCore::LastLength(const Variable& var) const
{
  const int dim = VarDimId(var, var.dimCount - 1);
  // no-mutate below: a variable of one or more dimensions has a last one
  return dim < 0 ? 0 : static_cast<size_t>(DimLength(dim)); // no-mutate: see above
}

template <class T>
T HvDfaNetCdfCore::FillValue(const Variable& var)
{
  T value{};
  // A handle of another file, or of a closed one, has no fill value here.
  if (!var.IsValid() || var.fileId != id)
    return value;
  size_t size = 0;
  // A type of another size would not fit the value.
  if (nc_inq_type(id, var.type, nullptr, &size) != NC_NOERR || size != sizeof(T))
    return value;
  int noFill = 0; // no-mutate: set by the library, never read
  // The variable belongs to the open file (tested above): the library finds no fault.
  nc_inq_var_fill(id, var.id, &noFill, &value);
  return value;
}

void HvDfaNetCdfCore::SetPrefill(bool on)
{
  // The variables defined so far get their fill values when the definition ends: end it first.
  if (!EnterMode(false))
    return;
  // no-mutate below: the library leaves its code
  if (const int code = HvDfaNetCdfErrorMode::Call(
          [&] { return ncFile->set_fill(on ? NcFile::Fill : NcFile::NoFill) != 0; }, NC_EBADID)) // no-mutate: see above
    Failed(code);
}

// ---- The library's objects

template <class F>
auto HvDfaNetCdfCore::Lookup(F&& find, int fallbackCode) const -> decltype(find(std::declval<NcFile&>()))
{
  if (id == k_noFile)
  {
    Failed(NC_EBADID);
    return nullptr;
  }
  decltype(find(*ncFile)) found = nullptr;
  if (const int code = HvDfaNetCdfErrorMode::Call(
          [&] {
            found = find(*ncFile);
            return found != nullptr;
          },
          fallbackCode))
  {
    Failed(code);
    return nullptr;
  }
  return found;
}

NcDim* HvDfaNetCdfCore::DimObject(const std::string& name) const
{
  return Lookup([&](NcFile& file) { return file.get_dim(name.c_str()); }, NC_EBADDIM);
}

NcDim* HvDfaNetCdfCore::DimObject(int position) const
{
  return Lookup([&](NcFile& file) { return file.get_dim(position); }, NC_EBADDIM);
}

NcVar* HvDfaNetCdfCore::VarObject(int position) const
{
  return Lookup([&](NcFile& file) { return file.get_var(position); }, NC_ENOTVAR);
}

NcAtt* HvDfaNetCdfCore::AttObject(const std::string& name) const
{
  return Lookup([&](NcFile& file) { return file.get_att(name.c_str()); }, NC_ENOTATT);
}

NcAtt* HvDfaNetCdfCore::AttObject(NcVar& var, const std::string& name) const
{
  return Lookup([&](NcFile&) { return var.get_att(name.c_str()); }, NC_ENOTATT);
}

NcDim* HvDfaNetCdfCore::DimObject(NcVar& var, int position) const
{
  return Lookup([&](NcFile&) { return var.get_dim(position); }, NC_EBADDIM);
}

void HvDfaNetCdfCore::SetCorner(const Variable& var, const long* corner) const
{
  NcVar* found = Owns(var) ? VarObject(var.id) : nullptr;
  if (found == nullptr)
    return;
  const int code =
      HvDfaNetCdfErrorMode::Call([&] { return found->set_cur(const_cast<long*>(corner)) != 0; }, NC_EINVALCOORDS);
  if (code != NC_NOERR)
    Failed(code); // no-mutate: the corner is checked first, the library finds no other fault in it
}

#define HV_DFA_CORE_TYPE(T)                                                                                            \
  template void HvDfaNetCdfCore::Read(const Variable&, const size_t*, const size_t*, T*);                              \
  template void HvDfaNetCdfCore::Write(const Variable&, const size_t*, const size_t*, const T*);                       \
  template void HvDfaNetCdfCore::ReadBlock(const Variable&, T*, const size_t*, const size_t*);                         \
  template void HvDfaNetCdfCore::WriteBlock(const Variable&, const T*, const size_t*, const size_t*);                  \
  template T HvDfaNetCdfCore::FillValue(const Variable&);
HV_DFA_CORE_TYPE(unsigned char)
HV_DFA_CORE_TYPE(char)
HV_DFA_CORE_TYPE(short)
HV_DFA_CORE_TYPE(int)
HV_DFA_CORE_TYPE(float)
HV_DFA_CORE_TYPE(double)
#undef HV_DFA_CORE_TYPE
