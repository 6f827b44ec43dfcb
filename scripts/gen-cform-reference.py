#!/usr/bin/python3
"""Writes the reference tables of the formula tests into data/cform/, from
RDKit (python3-rdkit) and the NCI sample file of rdkit-data. Run once; the
output is kept in the repository.

nci200.tsv: one line per record of Data/NCI/first_200.props.sdf:
  record number, molecular formula as RDKit writes it, net charge,
  monoisotopic mass of the neutral formula, average mass.
RDKit takes the electrons of a charged molecule off its monoisotopic mass;
they are added back so the line describes the formula alone.

elements.tsv: for every element 1..103 RDKit's average atomic weight and the
mass of its most common isotope, with that isotope's mass number.

isotopes.tsv: RDKit's masses of the isotopes of the elements of the NCI
records and a few common labels (Z, mass number, mass)."""
import os

from rdkit import Chem
from rdkit.Chem import Descriptors
from rdkit.Chem import rdMolDescriptors

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "cform")
SDF = "/usr/share/RDKit/Data/NCI/first_200.props.sdf"
ELECTRON_MASS = 0.000548579909065

os.makedirs(OUT, exist_ok=True)
table = Chem.GetPeriodicTable()
seen = set()
with open(os.path.join(OUT, "nci200.tsv"), "w") as f:
    f.write("# record\tformula\tcharge\tmonoisotopic\taverage\n")
    for i, mol in enumerate(Chem.SDMolSupplier(SDF), 1):
        if mol is None:
            continue
        charge = Chem.GetFormalCharge(mol)
        mono = Descriptors.ExactMolWt(mol) + charge * ELECTRON_MASS
        f.write("%d\t%s\t%d\t%.10f\t%.10f\n" % (i, rdMolDescriptors.CalcMolFormula(mol), charge, mono,
                                                Descriptors.MolWt(mol)))
        for atom in Chem.AddHs(mol).GetAtoms():
            seen.add(atom.GetAtomicNum())

with open(os.path.join(OUT, "elements.tsv"), "w") as f:
    f.write("# Z\tsymbol\taverage\tmost common mass number\tits mass\n")
    for z in range(1, 104):
        a = table.GetMostCommonIsotope(z)
        f.write("%d\t%s\t%.10f\t%d\t%.10f\n" % (z, table.GetElementSymbol(z), table.GetAtomicWeight(z), a,
                                               table.GetMostCommonIsotopeMass(z)))

labels = {(1, 2), (1, 3), (6, 13), (6, 14), (7, 15), (8, 17), (8, 18), (16, 34), (17, 37), (35, 81), (53, 125),
          (92, 235), (92, 238)}
for z in seen:
    for a in range(1, 301):
        if table.GetMassForIsotope(z, a) > 0:
            labels.add((z, a))
with open(os.path.join(OUT, "isotopes.tsv"), "w") as f:
    f.write("# Z\tmass number\tmass\n")
    for z, a in sorted(labels):
        m = table.GetMassForIsotope(z, a)
        if m > 0:
            f.write("%d\t%d\t%.10f\n" % (z, a, m))
print("wrote", OUT)
