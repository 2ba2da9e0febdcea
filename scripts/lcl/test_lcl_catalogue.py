"""The check of data/lcl.cat finds what is wrong in a catalogue: each case changes one fact of
the shipped file, and the comparison with the LCL's dump must name it."""

import os
import re
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import lcl_catalogue as L  # noqa: E402

# (what is changed, pattern, replacement, a part of the message that must name it)
CASES = [
    ("a property's type", r"(?m)^(class TEdit .*\n(?:  .*\n)*?)  Color: TColor$",
     r"\1  Color: Integer", "TEdit.Color: catalogue type Integer"),
    ("a type's kind", r"(?m)^type TAlign enumeration Controls$", "type TAlign set Controls",
     "type Controls.TAlign: kind set"),
    ("a type's unit", r"(?m)^type TColor integer Graphics$", "type TColor integer Controls",
     "type Controls.TColor: no type information"),
    ("a parameter's var", r"(?m)^(event TKeyEvent Controls = Sender: TObject; )var ",
     r"\1", "event TKeyEvent: parameters"),
    ("the order of parameters", r"(?m)^(event TMouseEvent .*)X, Y: Integer$", r"\1Y, X: Integer",
     "event TMouseEvent: parameters"),
    ("a parameter's type", r"(?m)^(event TKeyPressEvent .*)var Key: Char$",
     r"\1var Key: Word", "event TKeyPressEvent: parameters"),
    ("a function made a procedure",
     r"(?m)^event TAlignInsertBeforeEvent Controls function Boolean =",
     "event TAlignInsertBeforeEvent Controls =", "event TAlignInsertBeforeEvent: procedure"),
    ("a class's parent", r"(?m)^class TButton TCustomButton StdCtrls$",
     "class TButton TButtonControl StdCtrls", "class TButton TButtonControl StdCtrls: the LCL"),
    ("a class's unit", r"(?m)^class TEdit TCustomEdit StdCtrls$",
     "class TEdit TCustomEdit Controls", "class TEdit TCustomEdit Controls: the LCL"),
    ("a property left out", r"(?m)^(class TButton .*\n(?:  .*\n)*?)  Cancel: Boolean\n", r"\1",
     "TButton: properties"),
    ("two properties swapped", r"(?m)^(class TButton .*\n  )Action: TBasicAction\n  Align: TAlign$",
     r"\1Align: TAlign\n  Action: TBasicAction", "TButton: properties"),
    ("a class left out", r"(?m)^class TButtonControl .*\n(?:  .*\n)*", "",
     "class TButtonControl (StdCtrls) is missing"),
    ("a palette page renamed", r"(?m)^  Common Controls$", "  Common", "palette pages"),
    ("a component left out of the package", r"(?m)^(  TMainMenu) TPopupMenu ", r"\1 ",
     "package components differ"),
    ("the package renamed", r"(?m)^package LCLBase$", "package LCL", "packages:"),
]

# Dispatch lines that the LCL's code demands: (what is changed, pattern, replacement, the start
# of the message that must name it)
UNDISPATCHED = [
    ("a line left out", r"(?m)^  dispatch OnEditing virtual function CanEdit\(Node: TTreeNode\)"
     r": Boolean\n", "", "TTreeView.OnEditing: fired by TCustomTreeView.CanEdit"),
    ("a line made none", r"(?m)^  dispatch OnEdited virtual procedure DoEndEdit\(.*\)$",
     "  dispatch OnEdited none",
     "TListView.OnEdited: fired by TCustomListView.DoEndEdit, TCustomListView.Edit"),
    ("a line with a default left out", r"(?m)^  dispatch OnUnDock virtual function DoUnDock.*\n",
     "", "TPanel.OnUnDock: fired by TWinControl.DoUnDock"),
]


class CheckFindsDifferences(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(L.CATALOGUE, encoding="utf-8") as f:
            cls.text = f.read()
        cls.work = tempfile.mkdtemp(prefix="lcldump-")
        cls.dump = L.run_dump(L.CatFile(cls.text), cls.work)
        cls.lib = L.Library(L.compiler_defines())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_the_shipped_catalogue_has_none(self):
        self.assertEqual(L.compare(L.CatFile(self.text), self.dump), [])
        self.assertEqual(L.undispatched(L.CatFile(self.text), self.lib), [])

    def test_each_changed_fact_is_named(self):
        for what, pattern, replacement, expected in CASES:
            with self.subTest(what):
                text, n = re.subn(pattern, replacement, self.text, count=1)
                self.assertEqual(n, 1, "the case does not apply to the shipped catalogue")
                errors = L.compare(L.CatFile(text), self.dump)
                self.assertTrue(any(expected in e for e in errors), errors)

    def test_each_missing_dispatch_line_is_named(self):
        for what, pattern, replacement, expected in UNDISPATCHED:
            with self.subTest(what):
                text, n = re.subn(pattern, replacement, self.text, count=1)
                self.assertEqual(n, 1, "the case does not apply to the shipped catalogue")
                errors = L.undispatched(L.CatFile(text), self.lib)
                self.assertTrue(any(e.startswith(expected) for e in errors), errors)

    def test_a_wrong_dispatch_line_does_not_compile(self):
        text, n = re.subn(r"(?m)^(  dispatch OnKeyDown virtual procedure KeyDown\()var ", r"\1",
                          self.text, count=1)
        self.assertEqual(n, 1, "the catalogue has no dispatch line for OnKeyDown")
        with tempfile.TemporaryDirectory(prefix="lcldump-") as work:
            with self.assertRaisesRegex(L.CheckError, "KeyDown"):
                L.run_dump(L.CatFile(text), work)


if __name__ == "__main__":
    unittest.main()
