#pragma once
// What a data editor window saved, read back as the editor reads it: it must equal the data set the
// window holds.

#include "RDF_Editor_GridForm.h"
#include "ScriptedDialogs.h"
#include "Y_Editor_GridForm.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

// The file the editor window `window` saved last, read back by the editor's own reader without a
// word, equals the data set the window holds (the rdf editor's default states are no part of the
// file: the reader takes the most frequent ones).
inline void ExpectSavedFileReadsBackAsHeld(QWidget* window) {
  ScriptedDialogsScope quiet;  // any message of the reader fails the test
  if (auto* rdf = dynamic_cast<TRDFEditorForm*>(window)) {
    const TRdfEditor& editor = rdf->Editor();
    TRdfEditor back(editor.DataTypeWord());
    ASSERT_TRUE(back.Open(editor.FileName())) << editor.FileName();
    EXPECT_EQ(back.DataSet().Taxa, editor.DataSet().Taxa);
    std::vector<Trdf_Character> expected = editor.DataSet().Characters;
    ASSERT_EQ(back.DataSet().Characters.size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c)
      expected[c].MajorityState = back.DataSet().Characters[c].MajorityState;
    EXPECT_EQ(back.DataSet().Characters, expected);
  } else if (auto* str = dynamic_cast<TY_EditorForm*>(window)) {
    const TYEditor& editor = str->Editor();
    TYEditor back(editor.DataTypeWord());
    ASSERT_TRUE(back.Open(editor.FileName())) << editor.FileName();
    EXPECT_EQ(back.DataSet(), editor.DataSet());
  } else {
    ADD_FAILURE() << "not a data editor window";
  }
  EXPECT_EQ(quiet.dialogs.texts(), std::vector<std::string>{});
}
