// Substructure search that understands aromaticity: both the query and the
// structure searched have their aromatic rings perceived (aromatic.h), so a
// benzene ring matches whichever Kekule form either side was drawn in, and
// an aromatic bond matches only an aromatic bond.
//
// A query atom fits an atom of the same element (the wildcard * fits any)
// with at least as many neighbours; a charge or an isotope the query atom
// states must be equal. Query bonds compare their perceived types (single,
// double, triple, aromatic). Hydrogen counts and stereo are not compared.
// The search is a backtracking extension of an injective atom map along the
// query's bonds, starting from its least common element; a disconnected
// query maps every fragment. TCTab::SearchSubStruc, which compares stored
// bond types literally, is unchanged beside it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <qel/chem/cstruct/ctab.h>

namespace QEL_molsearch {

// A structure prepared for many searches: aromaticity perceived once, bonds
// as a type matrix.
class TSearchTarget {
 public:
  explicit TSearchTarget(const QEL_cstruct::TCTab& Tab);
  int32_t NAtoms() const { return n_; }

 private:
  friend class TSearchRun;
  int32_t n_ = 0;
  std::array<uint8_t, QEL_cstruct::MaxAtoms> z_{}, degree_{};
  std::array<int8_t, QEL_cstruct::MaxAtoms> charge_{};
  std::array<uint16_t, QEL_cstruct::MaxAtoms> mass_{};
  std::array<std::array<uint8_t, QEL_cstruct::MaxConn>, QEL_cstruct::MaxAtoms> nbr_{};  // 0-based atoms
  std::array<std::array<uint8_t, QEL_cstruct::MaxAtoms>, QEL_cstruct::MaxAtoms> type_{};  // 0 = no bond
  std::array<uint16_t, 128> count_{};  // atoms per element
};

// A query: its atoms in search order with what each must fit.
class TSubstructQuery {
 public:
  // From a connection table (its aromaticity perceived as for a target).
  explicit TSubstructQuery(const QEL_cstruct::TCTab& Query);
  // From SMILES text; raises QEL_smiles::EQELSmilesError for bad text.
  static TSubstructQuery FromSmiles(std::string_view Smiles);
  int32_t NAtoms() const { return int32_t(steps_.size()); }

 private:
  friend class TSearchRun;
  struct TStep {
    int32_t Atom = 0;  // 0-based query atom
    uint8_t Z = 0;     // 0 = any element
    uint8_t Degree = 0;
    int8_t Charge = 0;
    uint16_t Mass = 0;  // 0 = any isotope
    int32_t Parent = -1;  // position of an earlier step bonded to it
    uint8_t ParentType = 0;
    std::vector<std::pair<int32_t, uint8_t>> Close;  // (position, type) of further bonds to earlier steps
  };
  std::vector<TStep> steps_;
  std::array<uint16_t, 128> count_{};
};

// Whether Query occurs in Target; Match (entry a-1 for atom a) flags the
// atoms of the first mapping found and is cleared when there is none.
bool FindSubstructure(const TSearchTarget& Target, const TSubstructQuery& Query,
                      std::array<uint8_t, QEL_cstruct::MaxAtoms>& Match);
bool HasSubstructure(const TSearchTarget& Target, const TSubstructQuery& Query);
// One-call forms for a single search.
bool HasSubstructure(const QEL_cstruct::TCTab& Tab, const QEL_cstruct::TCTab& Query);
bool HasSubstructure(const QEL_cstruct::TCTab& Tab, std::string_view QuerySmiles);

}  // namespace QEL_molsearch
