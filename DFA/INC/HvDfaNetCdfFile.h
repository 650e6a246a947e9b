#ifndef HvDfaNetCdfFile_h
#define HvDfaNetCdfFile_h

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <netcdfcpp.h>

#include "HvDfaNetCdfCore.h"
#include "HvDfaNetCdfErrorMode.h"

// The type of a variable; the values are the netCDF type codes.
enum HvDfa_e_ncType : int
{
  HvDfa_e_ncNoType = 0,
  HvDfa_e_ncByte = 1,
  HvDfa_e_ncChar = 2,
  HvDfa_e_ncShort = 3,
  HvDfa_e_ncInt = 4,
  HvDfa_e_ncFloat = 5,
  HvDfa_e_ncDouble = 6
};

// A name-based layer over one netCDF file: dimensions, variables and attributes are addressed by
// name or position, single values by up to four 0-based indices in the variable's dimension
// order (-1 ends the list of indices; the remaining dimensions start at 0). Every operation goes
// to the library through one core (HvDfaNetCdfCore), which holds the library's file object
// (NcFile) of the open file: GetDim, GetVar, GetAtt, GetVarAtt and GetVarDim hand out that file's
// own objects, and what is written through them reaches the file.
//
// Library errors (HvDfaNetCdfErrorMode). Until the first double PutValue of the process, a failing
// library call ends the process with status 3. From the first double PutValue on, failures are
// silent: the double PutValue reports the most recent library error as k_netCdfFileError, and Close
// reports a failure of its own or one still pending. A file that cannot be opened or created is
// k_netCdfCannotOpen with the library's reason, then k_netCdfFileError.
class HvDfaNetCdfFile
{
public:
  // Called when a library failure ends the process, before it ends; must not throw.
  using ExitHook = HvDfaNetCdfErrorMode::ExitHook;
  // A variable looked up once, for writing many values without a search by name each time.
  using Variable = HvDfaNetCdfCore::Variable;

  HvDfaNetCdfFile();
  // Opens the file; a failure is reported (101) and leaves the invalid file attached.
  HvDfaNetCdfFile(const std::string& name, const std::string& mode);
  virtual ~HvDfaNetCdfFile();

  void Open(const std::string& name, const std::string& mode);
  // The same, with the file named `shown` in every message about it, for a name that would mean
  // nothing to the user (a folder reached through a descriptor of the process).
  void Open(const std::string& name, const std::string& mode, const std::string& shown);
  void Close();
  void Flush();

  // Definition.
  void AddDim(const std::string& name, long size);
  void AddVar(const std::string& name, HvDfa_e_ncType type, const std::string& dim);
  void AddVar(const std::string& name, HvDfa_e_ncType type, const std::string& dim0, const std::string& dim1);
  void AddAtt(const std::string& name, const std::string& value);
  void AddVarAtt(const std::string& var, const std::string& name, char value);
  void AddVarAtt(const std::string& var, const std::string& name, unsigned char value);
  void AddVarAtt(const std::string& var, const std::string& name, int value);
  void AddVarAtt(const std::string& var, const std::string& name, float value);
  void AddVarAtt(const std::string& var, const std::string& name, double value);
  void AddVarAtt(const std::string& var, const std::string& name, const std::string& value);
  // An attribute of several bytes (netCDF reads them as signed).
  void AddVarAtt(const std::string& var, const std::string& name, const std::vector<unsigned char>& values);

  // Existence tests: 1 or 0.
  int CheckDimNameExistence(const std::string& name) const;
  int CheckVarNameExistence(const std::string& name) const;
  int CheckAttNameExistence(const std::string& name) const;
  int CheckVarAttNameExistence(const std::string& var, const std::string& name) const;

  // The variable of that name; an invalid handle (and nothing sent) when there is none.
  Variable FindVariable(const std::string& name) const;

  // Writing one value.
  void PutValue(const std::string& var, unsigned char value, long i0, long i1, long i2, long i3);
  void PutValue(const std::string& var, char value, long i0, long i1, long i2, long i3);
  void PutValue(const std::string& var, short value, long i0, long i1, long i2);
  void PutValue(const std::string& var, int value, long i0, long i1, long i2);
  void PutValue(const std::string& var, float value, long i0, long i1, long i2, long i3);
  void PutValue(const std::string& var, double value, long i0, long i1, long i2);
  void PutValue(const std::string& var, const std::string& value, long i0, long i1, long i2);
  void PutValue(const Variable& var, unsigned char value, long i0, long i1, long i2, long i3);
  void PutValue(const Variable& var, char value, long i0, long i1, long i2, long i3);
  void PutValue(const Variable& var, float value, long i0, long i1, long i2, long i3);
  void PutValue(const Variable& var, double value, long i0, long i1, long i2);

  // Writing a block: the first n edges and starts of a variable of n dimensions (1 to 4), values
  // in row-major order.
  void PutValues(const std::string& var, const unsigned char* values, long e0, long e1, long e2, long e3, long s0,
                 long s1, long s2, long s3);
  void PutValues(const std::string& var, const char* values, long e0, long e1, long e2, long e3, long s0, long s1,
                 long s2, long s3);
  void PutValues(const std::string& var, const short* values, long e0, long e1, long e2, long e3, long s0, long s1,
                 long s2, long s3);
  void PutValues(const std::string& var, const int* values, long e0, long e1, long e2, long e3, long s0, long s1,
                 long s2, long s3);
  void PutValues(const std::string& var, const float* values, long e0, long e1, long e2, long e3, long s0, long s1,
                 long s2, long s3);
  void PutValues(const std::string& var, const double* values, long e0, long e1, long e2, long e3, long s0, long s1,
                 long s2, long s3);
  void PutValues(const std::string& var, const std::string* texts, long firstCount, long secondCount, long firstStart,
                 long secondStart);
  // A block through a variable found once: the corner and the edge length along each of the
  // variable's dimensions (1 to 4), the values in row-major order; a library failure as for one
  // value. For unsigned char (netCDF byte), char, float and double.
  template <class T>
  void PutValues(const Variable& var, const T* values, const size_t* start, const size_t* count);
  template <class T>
  void GetValues(const Variable& var, T* values, const size_t* start, const size_t* count);
  // The value that a cell of the variable holds while it was never written: its _FillValue, else
  // the library's default for its type (T of the variable's size).
  template <class T>
  T GetFillValue(const Variable& var);
  // Whether the library fills new records of the record variables (and the variables of a later
  // definition) with their fill values: on (1) by default. A writer that turns it off writes every
  // cell of every record it adds itself. Turning it off ends the definition first, so that the
  // variables defined so far get their fill values.
  void SetPrefill(int on);
  // The switch from the default error mode to the silent one, made by the first double write of
  // the process (also one held back and written later in a block): from here on, failures are
  // silent, for the rest of the process; the double writes report them (ReportLastLibraryError).
  static void EnterSilentMode();
  // What a double write does after the write: fails with k_netCdfFileError (the library's text,
  // then "TEST CATCH") when the library's most recent error of the process is not 0.
  void ReportLastLibraryError();

  // Reading one value, without test.
  unsigned char GetUCharValue(const std::string& var, long i0, long i1, long i2, long i3);
  char GetCharValue(const std::string& var, long i0, long i1, long i2, long i3);
  short GetShortValue(const std::string& var, long i0, long i1, long i2, long i3);
  int GetIntValue(const std::string& var, long i0, long i1, long i2, long i3);
  float GetFloatValue(const std::string& var, long i0, long i1, long i2, long i3);
  double GetDoubleValue(const std::string& var, long i0, long i1, long i2, long i3);
  // The text along the last dimension at the leading indices, up to its first zero character,
  // trailing blanks removed.
  std::string GetStringValue(const std::string& var, long i0, long i1, long i2);

  // Reading one value of a variable that must exist (103).
  void GetValue(const std::string& var, unsigned char& value, long i0, long i1, long i2, long i3);
  void GetValue(const std::string& var, char& value, long i0, long i1, long i2, long i3);
  void GetValue(const std::string& var, short& value, long i0, long i1, long i2, long i3);
  void GetValue(const std::string& var, int& value, long i0, long i1, long i2, long i3);
  void GetValue(const std::string& var, float& value, long i0, long i1, long i2, long i3);
  void GetValue(const std::string& var, double& value, long i0, long i1, long i2, long i3);
  void GetValue(const std::string& var, std::string& value, long i0, long i1, long i2);

  void GetValues(const std::string& var, unsigned char* values, long e0, long e1, long e2, long e3, long s0, long s1,
                 long s2, long s3);
  void GetValues(const std::string& var, char* values, long e0, long e1, long e2, long e3, long s0, long s1, long s2,
                 long s3);
  void GetValues(const std::string& var, short* values, long e0, long e1, long e2, long e3, long s0, long s1, long s2,
                 long s3);
  void GetValues(const std::string& var, int* values, long e0, long e1, long e2, long e3, long s0, long s1, long s2,
                 long s3);
  void GetValues(const std::string& var, float* values, long e0, long e1, long e2, long e3, long s0, long s1, long s2,
                 long s3);
  void GetValues(const std::string& var, double* values, long e0, long e1, long e2, long e3, long s0, long s1, long s2,
                 long s3);
  void GetValues(const std::string& var, std::string* texts, long firstCount, long secondCount, long firstStart,
                 long secondStart);

  // The value of a scalar variable; a missing variable is a report warning, the output keeps its
  // value (the text form empties it first).
  void CheckAndGetValue(const std::string& var, char& value);
  void CheckAndGetValue(const std::string& var, float& value);
  void CheckAndGetValue(const std::string& var, double& value);
  void CheckAndGetValue(const std::string& var, std::string& value);

  // Information about the file.
  int GetNumberOfDims() const;
  int GetNumberOfVars() const;
  int GetNumberOfAtts() const;
  int GetNumberOfVarDims(const std::string& var) const;
  int GetNumberOfVarAtts(const std::string& var) const;
  std::string GetDimName(int position) const;
  std::string GetVarName(int position) const;
  std::string GetAttName(int position) const;
  std::string GetVarAttName(const std::string& var, int position) const;
  long GetDimSize(const std::string& dim) const;
  long GetVarDimSize(const std::string& var, int position) const;
  void GetAttValue(const std::string& name, std::string& value) const;
  void GetVarAttValue(const std::string& var, const std::string& name, float& value) const;
  void GetVarAttValue(const std::string& var, const std::string& name, std::string& value) const;

  // The library's objects of the open file, valid until Close: they read and write the file as it
  // stands. Dimensions and variables belong to the file; the attribute objects are new ones that
  // the caller deletes.
  NcDim* GetDim(const std::string& name) const;
  NcDim* GetDim(int position) const;
  NcVar* GetVar(const std::string& name) const;
  NcVar* GetVar(int position) const;
  NcAtt* GetAtt(const std::string& name) const;
  NcAtt* GetAtt(int position) const;
  NcAtt* GetVarAtt(const std::string& var, const std::string& name) const;
  NcAtt* GetVarAtt(const std::string& var, int position) const;
  NcDim* GetVarDim(const std::string& var, int position) const;

  // The current corner of the variable's object (GetVar), from which its get and put start.
  void SetCur(const std::string& var, long i0, long i1, long i2, long i3);

  // The type whose text ("NoType", "Byte", "Char", "Short", "Int", "Float", "Double") is given.
  static HvDfa_e_ncType GetType(const std::string& text);

  // Back to the library error behaviour of the process start, no error recorded, no exit hook;
  // for tests.
  static void ResetErrorMode();
  // The one hook of the process (none: nullptr), e.g. removing a file that must not outlive it.
  static void SetExitHook(ExitHook hook);

  HvDfaNetCdfFile(const HvDfaNetCdfFile&) = delete;
  HvDfaNetCdfFile& operator=(const HvDfaNetCdfFile&) = delete;

protected:
  // Called by Close before the file is closed: a subclass that holds values back writes them here.
  // A subclass's destructor calls it itself (the base destructor no longer reaches it).
  virtual void WriteHeldValues() {}

private:
  // Up to four indices, edges or starts, in the variable's dimension order.
  using Indices = std::array<long, 4>;
  using Missing = HvDfaNetCdfCore::Missing;

  // The variable of the name; a missing one is a library failure.
  Variable Resolve(const std::string& name) const { return core.FindVariable(name, Missing::reported); }
  template <class T>
  void AddVarAttribute(const std::string& var, const std::string& name, int type, size_t count, const T* values);
  template <class T>
  void PutOne(const Variable& var, const T& value, const Indices& indices, int indexCount);
  void PutText(const Variable& var, const std::string& text, const long* indices);
  // One value (a text for T std::string), no test.
  template <class T>
  T GetOne(const std::string& name, const Indices& indices);
  // A block by name: the first n edges and starts of a variable of n dimensions (1 to 4). The
  // variable and its block's start and count; false for none, after reporting a failure where
  // the library would have one.
  bool NamedBlock(const std::string& name, const Indices& edges, const Indices& starts, Variable& var, size_t* start,
                  size_t* count);
  template <class V>
  void WriteNamedBlock(const std::string& name, const V* values, const Indices& edges, const Indices& starts);
  template <class V>
  void ReadNamedBlock(const std::string& name, V* values, const Indices& edges, const Indices& starts);
  template <class T>
  void GetChecked(const std::string& name, T& value, const Indices& indices);
  template <class T>
  void CheckAndGet(const std::string& name, T& value);
  // Closes the file; the code of a failure not yet reported, 0 for none.
  int Release();

  // The open file, with the library's file object.
  mutable HvDfaNetCdfCore core;
};

#endif
