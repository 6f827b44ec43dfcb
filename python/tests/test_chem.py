import pickle

import numpy as np
import pytest

import qel
from qel import chem


def reference(data_dir):
    rows = [line.rstrip("\n").split("\t") for line in open(data_dir / "cstruct" / "small.info.tsv")]
    return {int(r[0]): r for r in rows}


def test_read_sdf_agrees_with_the_command_line_summary(data_dir):
    ref = reference(data_dir)
    mols = list(chem.read_sdf(str(data_dir / "cstruct" / "small.sdf")))
    assert [m.record for m in mols] == sorted(ref)
    for m in mols:
        r = ref[m.record]
        assert (m.name, m.formula) == (r[1], r[2])
        assert m.avg_mass == pytest.approx(float(r[3]), rel=1e-12)
        assert m.mono_mass == pytest.approx(float(r[4]), rel=1e-12)
        assert (len(m.atoms), len(m.bonds), m.rings, m.charge) == (int(r[5]), int(r[6]), int(r[7]), int(r[9]))
    caffeine = mols[-1]
    assert caffeine.coords.shape == (14, 3)
    assert all(0 <= b.a < b.b < 14 for b in caffeine.bonds)
    assert {a.symbol for a in caffeine.atoms} == {"C", "N", "O"}
    assert "CAS_RN" in mols[0].props


def test_substructure_draw_pickle(data_dir, tmp_path):
    mols = {m.name: m for m in chem.read_sdf(str(data_dir / "cstruct" / "small.sdf"))}
    ethanol, acetic = mols["ethanol"], mols["acetic acid"]
    assert acetic.has_substructure(chem.Molecule.from_sdf(acetic.to_sdf()))
    assert mols["caffeine"].has_substructure(mols["benzene"]) is False
    assert ethanol.has_substructure(ethanol)
    out = tmp_path / "caffeine.png"
    mols["caffeine"].draw(str(out), size=(240, 200))
    assert out.read_bytes()[:4] == b"\x89PNG"
    with pytest.raises(ValueError, match="size"):
        ethanol.draw(str(out), size=(5, 5))
    copy = pickle.loads(pickle.dumps(mols["caffeine"]))
    assert (copy.name, copy.formula, copy.record, copy.props) == ("caffeine", "C8H10N4O2", 6, mols["caffeine"].props)
    np.testing.assert_allclose(copy.coords, mols["caffeine"].coords, atol=1e-4)


BAD = """broken
  qel

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  7  1  0  0  0  0
M  END
$$$$
"""


def test_refused_records_raise_or_are_skipped(data_dir):
    good = (data_dir / "cstruct" / "small.sdf").read_text()
    text = BAD + good
    with pytest.raises(qel.ChemError, match="record 1"):
        list(chem.parse_sdf(text))
    assert len(list(chem.parse_sdf(text, errors="skip"))) == 6
    assert [m.name for m in chem.parse_sdf(good.encode())][:2] == ["ethanol", "acetic acid"]
    with pytest.raises(qel.FileError):
        chem.read_sdf(str(data_dir / "no-such.sdf"))
    with pytest.raises(ValueError, match="errors"):
        chem.parse_sdf(good, errors="ignore")
    with chem.read_sdf(str(data_dir / "cstruct" / "small.sdf")) as reader:
        first = next(reader)
        reader.close()
        assert first.name == "ethanol" and list(reader) == []


@pytest.mark.parametrize("text, hill, counts", [
    ("C6H12O6", "C6H12O6", {"C": 6, "H": 12, "O": 6}),
    ("(CH3)2O", "C2H6O", {"C": 2, "H": 6, "O": 1}),
    ("CO2", "CO2", {"C": 1, "O": 2}),
])
def test_formula(text, hill, counts):
    f = chem.Formula(text)
    assert f.hill == str(f) == hill and f.counts == counts
    assert f == chem.Formula(hill)


def test_formula_masses_and_errors():
    glucose = chem.Formula("C6H12O6")
    assert glucose.mono_mass == pytest.approx(180.063388, abs=1e-5)
    c, h, o = (chem.Formula(e).avg_mass for e in "CHO")
    assert glucose.avg_mass == pytest.approx(6 * c + 12 * h + 6 * o, rel=1e-12)
    assert chem.Formula("[13C]H4").counts == {"[13C]": 1, "H": 4}
    assert glucose.nominal_mass == 180
    with pytest.raises(qel.ChemError):
        chem.Formula("C6Xx")
