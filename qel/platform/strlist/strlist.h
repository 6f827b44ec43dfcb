// TStringList: an ordered list of byte strings with file and text forms.
//
// Indices are 0-based, as the platform's lists are; a bad index raises
// EListError. Text joins the lines with CR LF and ends with one; setting it
// splits at CR LF, lone CR and lone LF alike. LoadFromFile reads the same way,
// so files written on any system load line for line.
#pragma once

#include <string>
#include <vector>

#include <qel/platform/classes/classes.h>

namespace QEL_platform {

class TStream;

class TStringList : public TPersistent {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int Index) const { return items_[CheckIndex(Index)]; }
  std::string& operator[](int Index) { return items_[CheckIndex(Index)]; }
  const std::string& Strings(int Index) const { return (*this)[Index]; }
  void SetString(int Index, const std::string& S) { (*this)[Index] = S; }

  // Appends S; returns its index.
  int Add(const std::string& S);
  void Insert(int Index, const std::string& S);
  void Delete(int Index);
  void Clear() { items_.clear(); }
  void Exchange(int Index1, int Index2);
  // Index of the first string equal to S (case-insensitive, as the platform's
  // default list), or -1.
  int IndexOf(const std::string& S) const;
  void Sort();

  std::string Text() const;
  void SetText(const std::string& Value);
  void AddStrings(const TStringList& Other);

  // Raise EFOpenError / EFCreateError as TFileStream does.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;

  void Assign(const TPersistent* Source) override;

  const std::vector<std::string>& Items() const { return items_; }

 private:
  size_t CheckIndex(int Index) const;
  std::vector<std::string> items_;
};

}  // namespace QEL_platform
