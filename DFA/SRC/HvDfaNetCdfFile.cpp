#include "HvDfaNetCdfFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <vector>

#include <netcdf.h>

#include "HvStcCatManager.h"
#include "HvStcReport.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaNetCdfFile", "1.11");
// The library's I/O buffer: the record variables interleave in the file, so a smaller one is read
// and written again for every variable written over the same records.
constexpr size_t k_ioBufferSize = 1 << 20;
constexpr int k_system = HvStc_k_systemDataFile;

// Information text of the warning for a missing scalar variable.
constexpr int k_missingVariableInfo = 102;

struct TypeName
{
  const char* text;
  HvDfa_e_ncType type;
};
constexpr TypeName k_typeNames[] = {
    {"NoType", HvDfa_e_ncNoType}, {"Byte", HvDfa_e_ncByte},   {"Char", HvDfa_e_ncChar},
    {"Short", HvDfa_e_ncShort},   {"Int", HvDfa_e_ncInt},     {"Float", HvDfa_e_ncFloat},
    {"Double", HvDfa_e_ncDouble},
};

// The complement of the context message of a double write, made once: it is given at every write.
const std::string& TestCatch()
{
  static const std::string* const text = new std::string("TEST CATCH");
  return *text;
}

// The indices of a scalar: none.
constexpr std::array<long, 4> k_noIndices = {-1, -1, -1, -1};
// The edges of a single value: one cell along each dimension.
constexpr size_t k_oneCell[] = {1, 1, 1, 1};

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

// A block between memory and the file (a single value is a block of one cell): constant values
// are written, the others read.
template <class T>
int Transfer(int file, int var, const size_t* start, const size_t* count, const T* values)
{
  return CallsFor(Type<T>()).put(file, var, start, count, reinterpret_cast<const Cell<T>*>(values));
}
template <class T>
int Transfer(int file, int var, const size_t* start, const size_t* count, T* values)
{
  return CallsFor(Type<T>()).get(file, var, start, count, reinterpret_cast<Cell<T>*>(values));
}

// A scalar attribute of a variable; the value's type is the attribute's.
template <class T>
bool Attach(NcVar& var, const std::string& name, T value)
{
  return var.add_att(name.c_str(), value) != 0;
}
// The library's byte is a signed char; an unsigned one would be taken as an int.
bool Attach(NcVar& var, const std::string& name, unsigned char value)
{
  return var.add_att(name.c_str(), static_cast<ncbyte>(value)) != 0;
}
// The text's characters, without a terminating zero.
bool Attach(NcVar& var, const std::string& name, const std::string& value)
{
  return var.add_att(name.c_str(), static_cast<int>(value.size()), value.data()) != 0;
}
// Bytes, as the library's signed bytes.
bool Attach(NcVar& var, const std::string& name, const std::vector<unsigned char>& values)
{
  const std::vector<ncbyte> bytes(values.begin(), values.end());
  return var.add_att(name.c_str(), static_cast<int>(bytes.size()), bytes.data()) != 0;
}

NcFile::FileMode ModeOf(const std::string& mode)
{
  if (mode == HvDfa_k_replace)
    return NcFile::Replace;
  if (mode == HvDfa_k_write)
    return NcFile::Write;
  if (mode == HvDfa_k_new)
    return NcFile::New;
  return NcFile::ReadOnly;
}

// Why an existing file cannot be opened in the mode, asked of the library's C interface, whose
// object interface keeps no reason for a failed opening: the library's error code, 0 when it can.
// The library's file object keeps the dimensions and variables of a file in arrays of fixed size
// and reads their names into buffers of NC_MAX_NAME characters; an existing file beyond those
// limits is refused as not valid instead of overrunning them.
int OpeningError(const std::string& path, NcFile::FileMode mode)
{
  int id = -1;
  const int flags = mode == NcFile::Write ? NC_WRITE : NC_NOWRITE; // no-mutate: differ by permissions only, root ignores them
  if (const int code = nc_open(path.c_str(), flags, &id))
    return code;
  int dims = 0;
  int vars = 0; // no-mutate: read only after the library set it
  int code = nc_inq_ndims(id, &dims);
  if (code == NC_NOERR)
    code = nc_inq_nvars(id, &vars);
  if (code == NC_NOERR && dims > NC_MAX_DIMS)
    code = NC_EMAXDIMS;
  if (code == NC_NOERR && vars > NC_MAX_VARS)
    code = NC_EMAXVARS;
  char name[NC_MAX_NAME + 1];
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
    if (code == NC_NOERR && varDims > NC_MAX_VAR_DIMS)
      code = NC_EMAXDIMS;
  }
  nc_close(id);
  return code;
}

// Exact-text lookups (the library's own lookup normalises names first).
bool DimNamed(int file, const std::string& name)
{
  int id = -1;
  char found[NC_MAX_NAME + 1];
  return nc_inq_dimid(file, name.c_str(), &id) == NC_NOERR && nc_inq_dimname(file, id, found) == NC_NOERR &&
         name == found;
}

bool AttNamed(int file, int var, const std::string& name)
{
  int id = -1; // no-mutate: read only after the lookup set it
  char found[NC_MAX_NAME + 1];
  return nc_inq_attid(file, var, name.c_str(), &id) == NC_NOERR &&
         nc_inq_attname(file, var, id, found) == NC_NOERR && name == found;
}

// An attribute's value as text: the characters of a text attribute up to a zero character, the
// library's text of the first value of a numeric one.
std::string AttributeText(int file, int var, NcAtt& att)
{
  if (att.num_vals() < 1)
    return std::string();
  if (att.type() == ncChar)
  {
    std::string text(static_cast<size_t>(att.num_vals()), '\0');
    if (nc_get_att_text(file, var, att.name(), &text[0]) != NC_NOERR)
      return std::string();
    return text.substr(0, text.find('\0'));
  }
  std::unique_ptr<char[]> text(att.as_string(0));
  return text != nullptr ? std::string(text.get()) : std::string();
}
} // namespace

// ---- Life cycle

HvDfaNetCdfFile::HvDfaNetCdfFile() { HvDfaNetCdfErrorMode::QuietLibrary(); }

HvDfaNetCdfFile::HvDfaNetCdfFile(const std::string& name, const std::string& mode)
{
  HvDfaNetCdfErrorMode::QuietLibrary();
  k_unit.Catch(k_system, __LINE__, 101, [&] { Open(name, mode); });
}

HvDfaNetCdfFile::~HvDfaNetCdfFile()
{
  // A destructor cannot fail: a file that did not reach the disk is still reported.
  const int code = Release();
  if (code != NC_NOERR)
    k_unit.Send(k_system, __LINE__, 102, nc_strerror(code));
}

void HvDfaNetCdfFile::Open(const std::string& name, const std::string& mode)
{
  k_unit.Guard(k_system, __LINE__, 102, mode + " " + name, [&] {
    if (ncFile != nullptr)
      Close();
    const NcFile::FileMode fileMode = ModeOf(mode);
    if (fileMode != NcFile::Replace && fileMode != NcFile::New)
    {
      const int code = OpeningError(name, fileMode);
      if (code != NC_NOERR)
        k_unit.Fail(k_system, __LINE__, 108, mode + " " + name + " : " + nc_strerror(code));
    }
    path = name;
    errno = 0;
    size_t buffer = k_ioBufferSize;
    ncFile = std::make_unique<NcFile>(name.c_str(), fileMode, &buffer);
    // The library opens silently and forgets why it failed; a creation fails on the system's
    // reason, which the library's codes are, and so is an opening whose file went in between.
    if (!ncFile->is_valid())
      k_unit.Fail(k_system, __LINE__, 108, mode + " " + name + " : " + nc_strerror(errno != 0 ? errno : NC_EIO));
    // The library's first call looks for optional files of its own (.ncrc, .daprc, ...): what
    // that leaves in the system error number is no error of the run.
    errno = 0;
  });
}

int HvDfaNetCdfFile::Release()
{
  if (ncFile == nullptr)
    return NC_NOERR;
  std::unique_ptr<NcFile> closing(std::move(ncFile));
  int code = NC_NOERR;
  // The invalid file of a failed Open has nothing to close.
  if (closing->is_valid())
    code = HvDfaNetCdfErrorMode::Call([&] { return closing->close() != 0; }, NC_EBADID);
  closing.reset();
  if (code != NC_NOERR)
    LibraryFailed(code);
  // A failed close, else a write failure still pending.
  const int failure = errors.TakePending();
  path.clear();
  return failure;
}

void HvDfaNetCdfFile::Close()
{
  if (ncFile != nullptr)
    WriteHeldValues();
  const int code = Release();
  // The data written since the last check may not have reached the file: never a silent loss.
  if (code != NC_NOERR)
    k_unit.Fail(k_system, __LINE__, 102, nc_strerror(code));
}

void HvDfaNetCdfFile::Flush()
{
  if (ncFile == nullptr)
    return;
  if (const int code = HvDfaNetCdfErrorMode::Call([&] { return ncFile->sync() != 0; }, NC_EBADID))
    LibraryFailed(code);
}

// ---- Library errors and lookups

bool HvDfaNetCdfFile::IsUsable() const { return ncFile != nullptr && ncFile->is_valid(); }

void HvDfaNetCdfFile::LibraryFailed(int code) const { errors.Failed(code, path); }

void HvDfaNetCdfFile::SetExitHook(ExitHook hook) { HvDfaNetCdfErrorMode::SetExitHook(hook); }

void HvDfaNetCdfFile::ResetErrorMode() { HvDfaNetCdfErrorMode::Reset(); }

template <class F>
auto HvDfaNetCdfFile::Lookup(F&& find, int fallbackCode) const -> decltype(find())
{
  if (!IsUsable())
  {
    LibraryFailed(NC_EBADID);
    return nullptr;
  }
  decltype(find()) found = nullptr;
  if (const int code = HvDfaNetCdfErrorMode::Call(
          [&] {
            found = find();
            return found != nullptr;
          },
          fallbackCode))
  {
    LibraryFailed(code);
    return nullptr;
  }
  return found;
}

NcVar* HvDfaNetCdfFile::LookUpVar(const std::string& name, Missing missing) const
{
  const bool reported = missing == Missing::reported;
  if (!IsUsable())
  {
    if (reported)
      LibraryFailed(NC_EBADID);
    return nullptr;
  }
  const int file = ncFile->id();
  int id = -1;
  int code = nc_inq_varid(file, name.c_str(), &id);
  // The library's lookup normalises the name first; the silent one, an existence test, answers
  // for the exact text only.
  char found[NC_MAX_NAME + 1]; // no-mutate: the longest name and its NUL, an overrun seen by the sanitizer only
  if (code == NC_NOERR && !reported && (nc_inq_varname(file, id, found) != NC_NOERR || name != found))
    code = NC_ENOTVAR;
  if (code == NC_NOERR)
    return ncFile->get_var(id);
  if (reported)
    LibraryFailed(code);
  return nullptr;
}

NcDim* HvDfaNetCdfFile::FindDim(const std::string& name) const
{
  return Lookup([&] { return ncFile->get_dim(name.c_str()); }, NC_EBADDIM);
}

NcAtt* HvDfaNetCdfFile::FindAtt(const std::string& name) const
{
  return Lookup([&] { return ncFile->get_att(name.c_str()); }, NC_ENOTATT);
}

NcAtt* HvDfaNetCdfFile::FindVarAtt(NcVar* var, const std::string& name) const
{
  return Lookup([&] { return var->get_att(name.c_str()); }, NC_ENOTATT);
}

HvDfaNetCdfFile::Variable HvDfaNetCdfFile::Describe(NcVar* var) const
{
  Variable described;
  // No variable: the invalid handle.
  if (var == nullptr)
    return described;
  described.fileId = ncFile->id();
  described.id = var->id();
  described.dimCount = var->num_dims();
  for (int d = 0; d < std::min(described.dimCount, Variable::k_maxDims); ++d)
  {
    const NcDim* dim = var->get_dim(d);
    described.sizes[d] = dim == nullptr || dim->is_unlimited() ? -1 : dim->size();
  }
  return described;
}

HvDfaNetCdfFile::Variable HvDfaNetCdfFile::Resolve(const std::string& name) const
{
  return Describe(LookUpVar(name, Missing::reported));
}

HvDfaNetCdfFile::Variable HvDfaNetCdfFile::FindVariable(const std::string& name) const
{
  return Describe(LookUpVar(name, Missing::silent));
}

bool HvDfaNetCdfFile::Corner(const Variable& var, int count, const long* indices, size_t* start) const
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
    // Checked here, never left to the library's cursor, which keeps its old corner when an index
    // is too large and so would write another cell.
    if (indices[d] < 0 || (var.sizes[d] >= 0 && indices[d] >= var.sizes[d]))
    {
      LibraryFailed(NC_EINVALCOORDS);
      return false;
    }
    start[d] = static_cast<size_t>(indices[d]);
  }
  return true;
}

bool HvDfaNetCdfFile::EnterDataMode() const
{
  if (const int code = HvDfaNetCdfErrorMode::Call([&] { return ncFile->data_mode() != 0; }, NC_EINDEFINE))
  {
    LibraryFailed(code);
    return false;
  }
  return true;
}

// ---- Definition

void HvDfaNetCdfFile::AddDim(const std::string& name, long size)
{
  if (!IsUsable())
    return LibraryFailed(NC_EBADID);
  // The library's object keeps at most NC_MAX_DIMS dimensions.
  if (ncFile->num_dims() >= NC_MAX_DIMS)
    return LibraryFailed(NC_EMAXDIMS);
  if (const int code =
          HvDfaNetCdfErrorMode::Call([&] { return ncFile->add_dim(name.c_str(), size) != nullptr; }, NC_EBADDIM))
    LibraryFailed(code);
}

void HvDfaNetCdfFile::AddVar(const std::string& name, HvDfa_e_ncType type, const std::string& dim)
{
  const NcDim* only = FindDim(dim);
  // A missing dimension must not define a variable without it.
  if (only == nullptr)
    return;
  if (ncFile->num_vars() >= NC_MAX_VARS)
    return LibraryFailed(NC_EMAXVARS);
  if (const int code = HvDfaNetCdfErrorMode::Call(
          [&] { return ncFile->add_var(name.c_str(), static_cast<NcType>(type), only) != nullptr; }, NC_EBADTYPE))
    LibraryFailed(code);
}

void HvDfaNetCdfFile::AddVar(const std::string& name, HvDfa_e_ncType type, const std::string& dim0,
                             const std::string& dim1)
{
  const NcDim* first = FindDim(dim0);
  const NcDim* second = first != nullptr ? FindDim(dim1) : nullptr;
  if (second == nullptr)
    return;
  if (ncFile->num_vars() >= NC_MAX_VARS)
    return LibraryFailed(NC_EMAXVARS);
  if (const int code = HvDfaNetCdfErrorMode::Call(
          [&] { return ncFile->add_var(name.c_str(), static_cast<NcType>(type), first, second) != nullptr; },
          NC_EBADTYPE))
    LibraryFailed(code);
}

void HvDfaNetCdfFile::AddAtt(const std::string& name, const std::string& value)
{
  if (!IsUsable())
    return LibraryFailed(NC_EBADID);
  // The text's characters, without a terminating zero.
  if (const int code = HvDfaNetCdfErrorMode::Call(
          [&] { return ncFile->add_att(name.c_str(), static_cast<int>(value.size()), value.data()) != 0; },
          NC_EBADID))
    LibraryFailed(code);
}

template <class T>
void HvDfaNetCdfFile::AddVarAttribute(const std::string& var, const std::string& name, const T& value)
{
  NcVar* found = LookUpVar(var, Missing::reported);
  if (found == nullptr)
    return;
  if (const int code = HvDfaNetCdfErrorMode::Call([&] { return Attach(*found, name, value); }, NC_ENOTVAR))
    LibraryFailed(code);
}

void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, char value)
{
  AddVarAttribute(var, name, value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, unsigned char value)
{
  AddVarAttribute(var, name, value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, int value)
{
  AddVarAttribute(var, name, value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, float value)
{
  AddVarAttribute(var, name, value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, double value)
{
  AddVarAttribute(var, name, value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name, const std::string& value)
{
  AddVarAttribute(var, name, value);
}
void HvDfaNetCdfFile::AddVarAtt(const std::string& var, const std::string& name,
                                const std::vector<unsigned char>& values)
{
  AddVarAttribute(var, name, values);
}

// ---- Existence

int HvDfaNetCdfFile::CheckDimNameExistence(const std::string& name) const
{
  return IsUsable() && DimNamed(ncFile->id(), name) ? 1 : 0;
}

int HvDfaNetCdfFile::CheckVarNameExistence(const std::string& name) const
{
  return LookUpVar(name, Missing::silent) != nullptr ? 1 : 0;
}

int HvDfaNetCdfFile::CheckAttNameExistence(const std::string& name) const
{
  return IsUsable() && AttNamed(ncFile->id(), NC_GLOBAL, name) ? 1 : 0;
}

int HvDfaNetCdfFile::CheckVarAttNameExistence(const std::string& var, const std::string& name) const
{
  const NcVar* found = LookUpVar(var, Missing::reported);
  return found != nullptr && AttNamed(ncFile->id(), found->id(), name) ? 1 : 0;
}

// ---- Writing

template <class T>
void HvDfaNetCdfFile::PutOne(const Variable& var, const T& value, const Indices& indices, int indexCount)
{
  // An invalid handle comes from a lookup that has already reported the missing variable.
  if (!var.IsValid())
    return;
  if (!IsUsable() || var.fileId != ncFile->id())
    return LibraryFailed(NC_EBADID);
  // A variable of more dimensions than the member takes indices is not written.
  if (var.dimCount > indexCount)
    return;
  size_t start[Variable::k_maxDims] = {};
  if (!Corner(var, var.dimCount, indices.data(), start) || !EnterDataMode())
    return;
  if (const int status = Transfer(ncFile->id(), var.id, start, k_oneCell, &value))
    LibraryFailed(status);
}

void HvDfaNetCdfFile::PutValue(const std::string& var, unsigned char value, long i0, long i1, long i2, long i3)
{
  PutOne(Resolve(var), value, {i0, i1, i2, i3}, 4);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, char value, long i0, long i1, long i2, long i3)
{
  PutOne(Resolve(var), value, {i0, i1, i2, i3}, 4);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, short value, long i0, long i1, long i2)
{
  PutOne(Resolve(var), value, {i0, i1, i2, -1}, 3);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, int value, long i0, long i1, long i2)
{
  PutOne(Resolve(var), value, {i0, i1, i2, -1}, 3);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, float value, long i0, long i1, long i2, long i3)
{
  PutOne(Resolve(var), value, {i0, i1, i2, i3}, 4);
}
void HvDfaNetCdfFile::PutValue(const std::string& var, double value, long i0, long i1, long i2)
{
  // Silent before the lookup, so that a missing variable is reported as message 102.
  HvDfaNetCdfErrorMode::BeSilent();
  PutValue(Resolve(var), value, i0, i1, i2);
}

void HvDfaNetCdfFile::PutValue(const Variable& var, unsigned char value, long i0, long i1, long i2, long i3)
{
  PutOne(var, value, {i0, i1, i2, i3}, 4);
}
void HvDfaNetCdfFile::PutValue(const Variable& var, char value, long i0, long i1, long i2, long i3)
{
  PutOne(var, value, {i0, i1, i2, i3}, 4);
}
void HvDfaNetCdfFile::PutValue(const Variable& var, float value, long i0, long i1, long i2, long i3)
{
  PutOne(var, value, {i0, i1, i2, i3}, 4);
}
void HvDfaNetCdfFile::PutValue(const Variable& var, double value, long i0, long i1, long i2)
{
  // The first double write ends the default error mode for the rest of the process.
  HvDfaNetCdfErrorMode::BeSilent();
  PutOne(var, value, {i0, i1, i2, -1}, 3);
  HoldDoubleValue();
}

void HvDfaNetCdfFile::HoldDoubleValue()
{
  HvDfaNetCdfErrorMode::BeSilent();
  k_unit.Guard(k_system, __LINE__, 102, TestCatch(), [&] {
    const int code = HvDfaNetCdfErrorMode::LastError();
    if (code == NC_NOERR)
      return;
    // Reported here: Close has nothing more to report.
    errors.TakePending();
    k_unit.Fail(k_system, __LINE__, 102, nc_strerror(code));
  });
}

void HvDfaNetCdfFile::SetPrefill(int on)
{
  if (!IsUsable())
    return LibraryFailed(NC_EBADID);
  // The variables defined so far get their fill values when the definition ends: end it first.
  if (on == 0 && !EnterDataMode())
    return;
  int previous = 0; // no-mutate: the library sets it, nobody reads it
  if (const int status = nc_set_fill(ncFile->id(), on != 0 ? NC_FILL : NC_NOFILL, &previous))
    LibraryFailed(status);
}

// Checks a block's corner and edges against the variable; false after reporting a failure.
bool HvDfaNetCdfFile::BlockFits(const Variable& var, const size_t* start, const size_t* count) const
{
  if (!var.IsValid())
    return false;
  if (!IsUsable() || var.fileId != ncFile->id())
  {
    LibraryFailed(NC_EBADID);
    return false;
  }
  if (var.dimCount < 1 || var.dimCount > Variable::k_maxDims)
    return false;
  for (int d = 0; d < var.dimCount; ++d)
    if (var.sizes[d] >= 0 && (start[d] > static_cast<size_t>(var.sizes[d]) ||
                              count[d] > static_cast<size_t>(var.sizes[d]) - start[d]))
    {
      LibraryFailed(NC_EEDGE);
      return false;
    }
  return EnterDataMode();
}

template <class V>
void HvDfaNetCdfFile::Block(const Variable& var, V* values, const size_t* start, const size_t* count)
{
  if (!BlockFits(var, start, count))
    return;
  if (const int status = Transfer(ncFile->id(), var.id, start, count, values))
    LibraryFailed(status);
}

template <class T>
void HvDfaNetCdfFile::PutValues(const Variable& var, const T* values, const size_t* start, const size_t* count)
{
  Block(var, values, start, count);
}

template <class T>
void HvDfaNetCdfFile::GetValues(const Variable& var, T* values, const size_t* start, const size_t* count)
{
  Block(var, values, start, count);
}

template <class T>
T HvDfaNetCdfFile::GetFillValue(const Variable& var)
{
  T value{};
  if (!var.IsValid() || !IsUsable() || var.fileId != ncFile->id())
    return value;
  nc_type type = NC_NAT;
  size_t size = 0;
  int noFill = 0;
  // A type of another size would not fit the value.
  if (nc_inq_vartype(ncFile->id(), var.id, &type) != NC_NOERR ||
      nc_inq_type(ncFile->id(), type, nullptr, &size) != NC_NOERR || size != sizeof(T))
    return value;
  if (const int status = nc_inq_var_fill(ncFile->id(), var.id, &noFill, &value))
    LibraryFailed(status);
  return value;
}

// The block forms through a variable found once, for the value types of the OceanSITES writer.
template void HvDfaNetCdfFile::PutValues(const Variable&, const unsigned char*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::PutValues(const Variable&, const char*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::PutValues(const Variable&, const float*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::PutValues(const Variable&, const double*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::GetValues(const Variable&, unsigned char*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::GetValues(const Variable&, char*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::GetValues(const Variable&, float*, const size_t*, const size_t*);
template void HvDfaNetCdfFile::GetValues(const Variable&, double*, const size_t*, const size_t*);
template unsigned char HvDfaNetCdfFile::GetFillValue(const Variable&);
template char HvDfaNetCdfFile::GetFillValue(const Variable&);
template float HvDfaNetCdfFile::GetFillValue(const Variable&);
template double HvDfaNetCdfFile::GetFillValue(const Variable&);

void HvDfaNetCdfFile::PutText(const Variable& var, const std::string& text, const long* indices)
{
  if (!var.IsValid())
    return;
  if (!IsUsable() || var.fileId != ncFile->id())
    return LibraryFailed(NC_EBADID);
  const int n = var.dimCount;
  // The text runs along the last dimension, so a variable needs one to four dimensions.
  if (n < 1 || n > Variable::k_maxDims)
    return;
  size_t start[Variable::k_maxDims] = {};
  size_t count[Variable::k_maxDims] = {1, 1, 1, 1};
  if (!Corner(var, n - 1, indices, start))
    return;
  start[n - 1] = 0;
  count[n - 1] = text.size();
  // An empty text writes nothing; the dimension keeps what it had.
  if (text.empty())
    return;
  if (var.sizes[n - 1] >= 0 && static_cast<long>(text.size()) > var.sizes[n - 1]) // no-mutate: fixed sizes are 1 or more
    return LibraryFailed(NC_EEDGE);
  if (!EnterDataMode())
    return;
  if (const int status = nc_put_vara_text(ncFile->id(), var.id, start, count, text.data()))
    LibraryFailed(status);
}

void HvDfaNetCdfFile::PutValue(const std::string& var, const std::string& value, long i0, long i1, long i2)
{
  const long indices[] = {i0, i1, i2};
  PutText(Resolve(var), value, indices);
}

bool HvDfaNetCdfFile::BlockShape(const Variable& var, const Indices& edges, const Indices& starts, size_t* start,
                                 size_t* count)
{
  if (!var.IsValid() || var.dimCount < 1 || var.dimCount > Variable::k_maxDims)
    return false;
  if (!Corner(var, var.dimCount, starts.data(), start))
    return false;
  for (int d = 0; d < var.dimCount; ++d)
  {
    if (edges[d] < 0)
    {
      LibraryFailed(NC_EEDGE);
      return false;
    }
    count[d] = static_cast<size_t>(edges[d]);
  }
  return EnterDataMode();
}

template <class V>
void HvDfaNetCdfFile::Block(const std::string& name, V* values, const Indices& edges, const Indices& starts)
{
  const Variable var = Resolve(name);
  size_t start[Variable::k_maxDims] = {};
  size_t count[Variable::k_maxDims] = {};
  if (!BlockShape(var, edges, starts, start, count))
    return;
  if (const int status = Transfer(ncFile->id(), var.id, start, count, values))
    LibraryFailed(status);
}

void HvDfaNetCdfFile::PutValues(const std::string& var, const unsigned char* values, long e0, long e1, long e2,
                                long e3, long s0, long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const char* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const short* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const int* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const float* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::PutValues(const std::string& var, const double* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}

void HvDfaNetCdfFile::PutValues(const std::string& var, const std::string* texts, long firstCount, long secondCount,
                                long firstStart, long secondStart)
{
  const Variable found = Resolve(var);
  if (!found.IsValid())
    return;
  const long first = firstStart == -1 ? 0 : firstStart;
  const long second = secondStart == -1 ? 0 : secondStart;
  if (found.dimCount == 1)
  {
    const long indices[] = {-1, -1, -1};
    PutText(found, texts[0], indices);
  }
  else if (found.dimCount == 2)
  {
    for (long k = 0; k < firstCount; ++k)
    {
      const long indices[] = {first + k, -1, -1};
      PutText(found, texts[k], indices);
    }
  }
  else if (found.dimCount == 3)
  {
    for (long k = 0; k < firstCount; ++k)
      for (long m = 0; m < secondCount; ++m)
      {
        const long indices[] = {first + k, second + m, -1};
        PutText(found, texts[k * secondCount + m], indices);
      }
  }
}

// ---- Reading


template <class T>
T HvDfaNetCdfFile::GetOne(const std::string& name, const Indices& indices)
{
  // A text runs along the last dimension, at three indices at most.
  if constexpr (std::is_same_v<T, std::string>)
  {
    return GetStringValue(name, indices[0], indices[1], indices[2]);
  }
  else
  {
    T value{};
    const Variable var = Resolve(name);
    if (!var.IsValid() || var.dimCount > Variable::k_maxDims)
      return value;
    size_t start[Variable::k_maxDims] = {};
    if (!Corner(var, var.dimCount, indices.data(), start) || !EnterDataMode())
      return value;
    if (const int status = Transfer(ncFile->id(), var.id, start, k_oneCell, &value))
      LibraryFailed(status);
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

std::string HvDfaNetCdfFile::GetStringValue(const std::string& var, long i0, long i1, long i2)
{
  const Variable found = Resolve(var);
  const int n = found.dimCount;
  if (!found.IsValid() || n < 1 || n > Variable::k_maxDims)
    return std::string();
  const long indices[] = {i0, i1, i2};
  size_t start[Variable::k_maxDims] = {};
  size_t count[Variable::k_maxDims] = {1, 1, 1, 1};
  if (!Corner(found, n - 1, indices, start))
    return std::string();
  // The whole length of the last dimension, which may be the record dimension.
  int dimIds[Variable::k_maxDims] = {};
  size_t length = 0;
  int status = nc_inq_vardimid(ncFile->id(), found.id, dimIds);
  if (status == NC_NOERR)
    status = nc_inq_dimlen(ncFile->id(), dimIds[n - 1], &length);
  if (status != NC_NOERR)
  {
    LibraryFailed(status);
    return std::string();
  }
  start[n - 1] = 0;
  count[n - 1] = length;
  std::string text(length, '\0');
  if (length > 0 && EnterDataMode())
  {
    status = nc_get_vara_text(ncFile->id(), found.id, start, count, &text[0]);
    if (status != NC_NOERR)
      LibraryFailed(status);
  }
  text.erase(std::min(text.find('\0'), text.size()));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

template <class T>
void HvDfaNetCdfFile::GetChecked(const std::string& name, T& value, const Indices& indices)
{
  k_unit.Guard(k_system, __LINE__, 104, [&] {
    if (CheckVarNameExistence(name) == 0)
      k_unit.Fail(k_system, __LINE__, 103, name);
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
  GetChecked(var, value, {i0, i1, i2, -1});
}

void HvDfaNetCdfFile::GetValues(const std::string& var, unsigned char* values, long e0, long e1, long e2, long e3,
                                long s0, long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, char* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, short* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, int* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, float* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}
void HvDfaNetCdfFile::GetValues(const std::string& var, double* values, long e0, long e1, long e2, long e3, long s0,
                                long s1, long s2, long s3)
{
  Block(var, values, {e0, e1, e2, e3}, {s0, s1, s2, s3});
}

void HvDfaNetCdfFile::GetValues(const std::string& var, std::string* texts, long firstCount, long secondCount,
                                long firstStart, long secondStart)
{
  // A missing variable is reported by the text GetValue.
  if (CheckVarNameExistence(var) == 0)
  {
    std::string ignored;
    GetValue(var, ignored, -1, -1, -1);
    return;
  }
  const int n = GetNumberOfVarDims(var);
  const long first = firstStart == -1 ? 0 : firstStart;
  const long second = secondStart == -1 ? 0 : secondStart;
  if (n == 1)
    GetValue(var, texts[0], -1, -1, -1);
  else if (n == 2)
    for (long k = 0; k < firstCount; ++k)
      GetValue(var, texts[k], first + k, -1, -1);
  else if (n == 3)
    for (long k = 0; k < firstCount; ++k)
      for (long m = 0; m < secondCount; ++m)
        GetValue(var, texts[k * secondCount + m], first + k, second + m, -1);
}

template <class T>
void HvDfaNetCdfFile::CheckAndGet(const std::string& name, T& value)
{
  k_unit.Guard(k_system, __LINE__, 105, [&] {
    if (CheckVarNameExistence(name) != 0)
      GetChecked(name, value, k_noIndices);
    else
      HvStc_g_report.AddWarning(HvStc_g_catManager.GetInfo(k_system, k_missingVariableInfo) + name);
  });
}

void HvDfaNetCdfFile::CheckAndGetValue(const std::string& var, char& value) { CheckAndGet(var, value); }
void HvDfaNetCdfFile::CheckAndGetValue(const std::string& var, float& value) { CheckAndGet(var, value); }
void HvDfaNetCdfFile::CheckAndGetValue(const std::string& var, double& value) { CheckAndGet(var, value); }

void HvDfaNetCdfFile::CheckAndGetValue(const std::string& var, std::string& value)
{
  value.clear();
  CheckAndGet(var, value);
}

// ---- Information

int HvDfaNetCdfFile::GetNumberOfDims() const { return IsUsable() ? ncFile->num_dims() : 0; }
int HvDfaNetCdfFile::GetNumberOfVars() const { return IsUsable() ? ncFile->num_vars() : 0; }
int HvDfaNetCdfFile::GetNumberOfAtts() const { return IsUsable() ? ncFile->num_atts() : 0; }

int HvDfaNetCdfFile::GetNumberOfVarDims(const std::string& var) const
{
  const NcVar* found = LookUpVar(var, Missing::reported);
  return found != nullptr ? found->num_dims() : 0;
}

int HvDfaNetCdfFile::GetNumberOfVarAtts(const std::string& var) const
{
  const NcVar* found = LookUpVar(var, Missing::reported);
  return found != nullptr ? found->num_atts() : 0;
}

std::string HvDfaNetCdfFile::GetDimName(int position) const
{
  const NcDim* dim = GetDim(position);
  return dim != nullptr ? dim->name() : std::string();
}

std::string HvDfaNetCdfFile::GetVarName(int position) const
{
  const NcVar* var = GetVar(position);
  return var != nullptr ? var->name() : std::string();
}

namespace
{
// The name of an attribute by position, or a library code.
int AttributeName(int file, int var, int position, std::string& name)
{
  char found[NC_MAX_NAME + 1];
  const int status = nc_inq_attname(file, var, position, found);
  name = status == NC_NOERR ? found : "";
  return status;
}
} // namespace

std::string HvDfaNetCdfFile::GetAttName(int position) const
{
  if (!IsUsable())
  {
    LibraryFailed(NC_EBADID);
    return std::string();
  }
  std::string name;
  if (const int status = AttributeName(ncFile->id(), NC_GLOBAL, position, name))
    LibraryFailed(status);
  return name;
}

std::string HvDfaNetCdfFile::GetVarAttName(const std::string& var, int position) const
{
  const NcVar* found = LookUpVar(var, Missing::reported);
  std::string name;
  if (found != nullptr)
    if (const int status = AttributeName(ncFile->id(), found->id(), position, name))
      LibraryFailed(status);
  return name;
}

long HvDfaNetCdfFile::GetDimSize(const std::string& dim) const
{
  const NcDim* found = FindDim(dim);
  return found != nullptr ? found->size() : 0;
}

long HvDfaNetCdfFile::GetVarDimSize(const std::string& var, int position) const
{
  const NcDim* dim = GetVarDim(var, position);
  return dim != nullptr ? dim->size() : 0;
}

void HvDfaNetCdfFile::GetAttValue(const std::string& name, std::string& value) const
{
  std::unique_ptr<NcAtt> att(FindAtt(name));
  if (att != nullptr)
    value = AttributeText(ncFile->id(), NC_GLOBAL, *att);
}

void HvDfaNetCdfFile::GetVarAttValue(const std::string& var, const std::string& name, float& value) const
{
  NcVar* found = LookUpVar(var, Missing::reported);
  std::unique_ptr<NcAtt> att(found != nullptr ? FindVarAtt(found, name) : nullptr);
  // An attribute without values has no first value to give.
  if (att != nullptr)
    value = att->num_vals() > 0 ? att->as_float(0) : 0.0f;
}

void HvDfaNetCdfFile::GetVarAttValue(const std::string& var, const std::string& name, std::string& value) const
{
  NcVar* found = LookUpVar(var, Missing::reported);
  std::unique_ptr<NcAtt> att(found != nullptr ? FindVarAtt(found, name) : nullptr);
  if (att != nullptr)
    value = AttributeText(ncFile->id(), found->id(), *att);
}

NcDim* HvDfaNetCdfFile::GetDim(const std::string& name) const { return FindDim(name); }

NcDim* HvDfaNetCdfFile::GetDim(int position) const
{
  return Lookup([&] { return ncFile->get_dim(position); }, NC_EBADDIM);
}

NcVar* HvDfaNetCdfFile::GetVar(const std::string& name) const { return LookUpVar(name, Missing::reported); }

NcVar* HvDfaNetCdfFile::GetVar(int position) const
{
  return Lookup([&] { return ncFile->get_var(position); }, NC_ENOTVAR);
}

NcAtt* HvDfaNetCdfFile::GetAtt(const std::string& name) const { return FindAtt(name); }

NcAtt* HvDfaNetCdfFile::GetAtt(int position) const
{
  const std::string name = GetAttName(position);
  return name.empty() ? nullptr : FindAtt(name);
}

NcAtt* HvDfaNetCdfFile::GetVarAtt(const std::string& var, const std::string& name) const
{
  NcVar* found = LookUpVar(var, Missing::reported);
  return found != nullptr ? FindVarAtt(found, name) : nullptr;
}

NcAtt* HvDfaNetCdfFile::GetVarAtt(const std::string& var, int position) const
{
  const std::string name = GetVarAttName(var, position);
  return name.empty() ? nullptr : GetVarAtt(var, name);
}

NcDim* HvDfaNetCdfFile::GetVarDim(const std::string& var, int position) const
{
  NcVar* found = LookUpVar(var, Missing::reported);
  return found != nullptr ? Lookup([&] { return found->get_dim(position); }, NC_EBADDIM) : nullptr;
}

void HvDfaNetCdfFile::SetCur(const std::string& var, long i0, long i1, long i2, long i3)
{
  NcVar* found = LookUpVar(var, Missing::reported);
  if (found == nullptr)
    return;
  const Variable described = Describe(found);
  const long indices[] = {i0, i1, i2, i3};
  const int given = static_cast<int>(std::find(indices, indices + 4, -1L) - indices);
  // Indices beyond the variable's dimensions have no place in its corner.
  if (given > described.dimCount)
    return LibraryFailed(NC_EINVALCOORDS);
  size_t start[Variable::k_maxDims] = {};
  if (!Corner(described, std::min(described.dimCount, Variable::k_maxDims), indices, start))
    return;
  std::vector<long> corner(static_cast<size_t>(std::max(described.dimCount, Variable::k_maxDims)), 0L);
  std::copy(start, start + Variable::k_maxDims, corner.begin());
  if (const int code = HvDfaNetCdfErrorMode::Call([&] { return found->set_cur(corner.data()) != 0; }, NC_EINVALCOORDS))
    LibraryFailed(code);
}

HvDfa_e_ncType HvDfaNetCdfFile::GetType(const std::string& text)
{
  return k_unit.Guard(k_system, __LINE__, 106, [&] {
    for (const TypeName& entry : k_typeNames)
      if (text == entry.text)
        return entry.type;
    k_unit.Fail(k_system, __LINE__, 107, text);
  });
}
