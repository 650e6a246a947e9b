#ifndef HvDfaNetCdfCore_h
#define HvDfaNetCdfCore_h

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <netcdfcpp.h>

#include "HvDfaNetCdfErrorMode.h"

// Open-mode texts of a NetCDF file (any other text opens read-only).
inline constexpr char HvDfa_k_replace[] = "Replace";
inline constexpr char HvDfa_k_read[] = "Read";
inline constexpr char HvDfa_k_write[] = "Write";
// Creates the file only when nothing stands at its name (not even a link): never another file.
inline constexpr char HvDfa_k_new[] = "New";

// One open netCDF file: the one road of the NetCDF layer (HvDfaNetCdfFile) to the library for
// opening, definitions, lookups, values and closing. It holds the library's file object (NcFile),
// opened once, which makes the dimensions and variables and hands out its objects of them; values,
// lookups and counts go through the library's C interface on that object's id(), which the objects
// read and write too, so a write through either is seen by the other.
//
// It tests what the library would get wrong (an index past a fixed dimension, a name that the
// library's lookup would normalise) and hands every failing library call to the error mode
// (HvDfaNetCdfErrorMode): the default mode ends the process, the silent one keeps the code.
class HvDfaNetCdfCore
{
public:
  static constexpr int k_maxDims = 4;
  // The size that a variable's handle gives for the unlimited dimension.
  static constexpr long k_unlimitedSize = -1; // no-mutate: any negative size marks the unlimited dimension
  // The library's number of the file's global attributes, in the place of a variable.
  static constexpr int k_global = -1;

  // A variable looked up once, for writing many values without a search by name each time.
  class Variable
  {
  public:
    Variable() = default;
    bool IsValid() const { return id >= 0; }
    int DimCount() const { return dimCount; }
    // The variable's number in its file.
    int Id() const { return id; }
    // Its netCDF type code.
    int Type() const { return type; }
    // The size of dimension d of the variable: k_unlimitedSize for the unlimited one, 0 past its
    // dimensions.
    long Size(int d) const { return d >= 0 && d < dimCount && d < k_maxDims ? sizes[d] : 0; }

  private:
    friend class HvDfaNetCdfCore;
    int fileId = -1;
    int id = -1;
    int dimCount = 0;
    int type = 0;
    long sizes[k_maxDims] = {}; // sizes of the first dimensions
  };

  // What a lookup does when the file has no object of the name.
  enum class Missing
  {
    silent,  // nothing: a test of existence, by the exact text
    reported // a library failure, by the library's lookup
  };

  HvDfaNetCdfCore() = default;
  // A file still attached is closed by its file object, unreported: Release reports.
  ~HvDfaNetCdfCore() = default;

  // Creates (mode "Replace", or "New" where nothing stands at the name) or opens (read-only, or
  // for writing with mode "Write") the file: the library's code of the reason why it cannot be, 0
  // when it is open. A file object that could not open its file stays attached until Release.
  int Open(const std::string& name, const std::string& mode, size_t bufferSize);
  // The same, the failures of the file naming it `shown`.
  int Open(const std::string& name, const std::string& mode, size_t bufferSize, const std::string& shown);
  // Closes the file and deletes the file object with every object it gave out: the code of a
  // failed close or of a write failure still pending, 0 when everything reached the file (and
  // when no file was open).
  int Release();
  bool IsOpen() const { return id != k_noFile; }
  // Puts what is pending on the disk.
  void Sync();

  // Definition.
  void DefineDim(const std::string& name, long size);
  void DefineVar(const std::string& name, int type, const std::vector<std::string>& dims);
  // An attribute of the variable (k_global: of the file) of `count` values of the type.
  void DefineAtt(int var, const std::string& name, int type, size_t count, const void* values);

  // Lookups.
  bool HasDim(const std::string& name) const;
  // The dimension's number; -1 after reporting that the file has none of the name.
  int DimId(const std::string& name) const;
  Variable FindVariable(const std::string& name, Missing missing) const;
  bool HasAtt(int var, const std::string& name) const;

  // Information.
  int DimCount() const;
  int VarCount() const;
  int AttCount(int var) const;
  std::string DimName(int position) const;
  std::string VarName(int position) const;
  std::string AttName(int var, int position) const;
  // The dimension's length: for the unlimited one, the records written so far.
  long DimLength(int dim) const;
  // The number of the variable's dimension at position d; -1 after reporting a failure.
  int VarDimId(const Variable& var, int position) const;
  // An attribute's value as text: a text attribute's characters up to a zero character, a byte
  // attribute's bytes the same way, else the first value as "%d" or "%g"; empty without values.
  std::string AttText(int var, const std::string& name) const;
  // An attribute's first value as float (a character by its code); 0 without values.
  float AttFloat(int var, const std::string& name) const;

  // Values. Corner: the start of a single value from indices in the variable's dimension order
  // (-1 ends them; the remaining dimensions start at 0); false after reporting an index outside
  // the variable.
  bool Corner(const Variable& var, int count, const long* indices, size_t* start) const;
  // A block of the file read into memory, or written from it. For unsigned char (netCDF byte),
  // char, short, int, float and double.
  template <class T>
  void Read(const Variable& var, const size_t* start, const size_t* count, T* values);
  template <class T>
  void Write(const Variable& var, const size_t* start, const size_t* count, const T* values);
  // The same for a variable of 1 to 4 dimensions only; nothing for any other.
  template <class T>
  void ReadBlock(const Variable& var, T* values, const size_t* start, const size_t* count);
  template <class T>
  void WriteBlock(const Variable& var, const T* values, const size_t* start, const size_t* count);
  // The length of the variable's last dimension (the records so far for the unlimited one).
  size_t LastLength(const Variable& var) const;
  // The value of cells never written: its _FillValue, else the library's default (T of the
  // variable's size).
  template <class T>
  T FillValue(const Variable& var);
  // Whether the library fills new records with fill values (on by default).
  void SetPrefill(bool on);

  // The library's objects of the open file, which stay valid until Release; null after reporting
  // that there is none. Attributes are new objects, which the caller deletes.
  NcDim* DimObject(const std::string& name) const;
  NcDim* DimObject(int position) const;
  NcVar* VarObject(int position) const;
  NcAtt* AttObject(const std::string& name) const;
  NcAtt* AttObject(NcVar& var, const std::string& name) const;
  NcDim* DimObject(NcVar& var, int position) const;
  // Sets the current corner of the variable's object: one start per dimension of the variable.
  void SetCorner(const Variable& var, const long* corner) const;

  // A library call failed on this file.
  void Failed(int code) const;
  // The failure on this file not yet reported (0 for none), which is reported from now on.
  int TakePending() { return errors.TakePending(); }
  // The variable belongs to the open file; else a failure reported.
  bool Owns(const Variable& var) const;

  // A valid variable of 1 to 4 dimensions, which blocks of values are read from and written to.
  static bool HasBlockShape(const Variable& var)
  {
    return var.IsValid() && var.DimCount() >= 1 && var.DimCount() <= k_maxDims;
  }

  HvDfaNetCdfCore(const HvDfaNetCdfCore&) = delete;
  HvDfaNetCdfCore& operator=(const HvDfaNetCdfCore&) = delete;

private:
  // The library's file object, whose definition mode is read here as it stands: the objects
  // handed out change it themselves (an attribute added through a variable's object).
  class File : public NcFile
  {
  public:
    using NcFile::NcFile;
    bool Defining() const { return in_define_mode != 0; }
  };

  // Definition mode (define true) or data mode, as a call needs it; false after a failure.
  bool EnterMode(bool define) const;
  // A lookup among the file object's objects: the object, or null after reporting the failure
  // (fallbackCode when the library left no code).
  template <class F>
  auto Lookup(F&& find, int fallbackCode) const -> decltype(find(std::declval<NcFile&>()));
  Variable Describe(int varId) const;
  // A count that the library gives by the call; 0 without a file.
  template <class F>
  int Count(F&& inquire) const;
  // A name that the library writes by the call; empty after reporting a failure.
  template <class F>
  std::string Named(F&& inquire) const;

  // The library's number of the open file; one it never gives a file while none is open.
  static constexpr int k_noFile = -1;  // no-mutate: any number that the library gives no file
  std::unique_ptr<File> ncFile;        // the library's file object; none while no file is attached
  int id = k_noFile;                   // ncFile's id(), kept for the calls on the writer's hot path
  std::string path;                    // the open file's name as the messages show it
  mutable HvDfaNetCdfErrorMode errors; // the failure not yet reported on this file
};

#endif
