/*
 * Holds the user-facing texts as inline constants, and builds the texts that need a value by
 * splicing the caller's arguments into fixed phrases. Each `inline` variable is a single object
 * shared across every translation unit that includes the header. Each function returns a new
 * std::string on every call and keeps no state, so the functions can be called in any order. The
 * texts fall into three groups: data-set model checks, rdf reader warnings and errors, and the
 * older fixed-column reader's texts.
 */
#pragma once
// The texts the data-set model and the rdf reader show. Kept in one place so tests can compare them
// and the two units share them word for word.

#include <string>
#include <string_view>

namespace rdf_messages {

// Shown when two taxa share a name; DuplicateCharacters is the same check for character names.
inline const std::string DuplicateTaxa =
    "The dataset contains at least two taxa with the same name. This might cause problems within "
    "the graphics algorithm. Please correct the problem before performing any calculations.";
inline const std::string DuplicateCharacters =
    "The dataset contains at least two characters with the same name. This will cause problems "
    "within the graphics algorithm. Please correct the problem before performing any "
    "calculations.";

// The caller's character name goes after "delete the entire column"; for example, NotBinary("C5")
// gives "...delete the entire column C5, or estimate the ancestral nucleotide...". Each "\r\r" is
// a pair of carriage returns that separates the options into paragraphs.
inline std::string NotBinary(const std::string& characterName) {
  return "The specified data set cannot be processed by the Reduced Median algorithm because it "
         "contains at least one character which is not binary.\r\rOption 1. Please use the "
         "Median-Joining algorithm instead: Proceed to Calculation> Network Calculations> Median "
         "Joining etc.\r\rOption 2. Please binarise the offending character(s) (recommended only "
         "when very few amendments are required). Proceed to File> Modify>File Selection and "
         "either delete the entire column " +
         characterName + ", or estimate the " + "ancestral nucleotide (e.g. from an exploratory MJ " +
         "network) and replace that entry in the table.";
}

inline const std::string NoAminoAcidReplacement =
    "Sorry, the replacement of ambiguous states has not been implemented for amino acid data yet.";
// One text covers both a bad sequence number and a bad character number, so the reader is not told
// which of the two was wrong.
inline const std::string StateOutOfRange =
    "Either the given sequence number or the character number is out of range. The desired change "
    "will be rejected.";
inline const std::string NameExists = "This name already exists. Please choose a different one.";
inline const std::string FrequencyRange = "Frequency is not within the allowed range.";
inline const std::string CharacterStatesMismatch =
    "Cannot insert the new character because the given number of character states does not agree "
    "with the available sequences";
// Fixed text with no number; WeightRange below names the refused weight.
inline const std::string InsertWeightRange = "The given weight is not within the correct range.";
// LastCharacter and LastTaxon are the refusals when a deletion would leave the data set empty in
// that direction.
inline const std::string LastCharacter =
    "Cannot delete the specified character because at least one character has to remain in the "
    "data set.";
inline const std::string LastTaxon =
    "Cannot delete the specified taxon because at least one taxon has to remain in the data set.";
inline const std::string MaxTaxa =
    "The maximum number of taxa is attained. Please contact Movrel for help.";
inline const std::string TaxonPosition =
    "The specified position within the data set for the new taxon is incorrect.";
inline const std::string TaxonLength =
    "The taxon has a length different from the other taxa. It will be ignored.";

// For example, WeightRange(120) gives "Weight 120 is not permissable. Weights must range between 0
// and 99."
inline std::string WeightRange(int weight) {
  return "Weight " + std::to_string(weight) + " is not permissable. " +
         "Weights must range between 0 and 99.";
}

// --- the rdf reader ---

inline std::string MaxSequencesRead(int limit) {
  // The limit is printed as passed; for example, 500 gives "The maximum number of sequences (500)
  // is attained." followed by the help sentence. MaxCharactersRead builds the same text for
  // characters.
  return "The maximum number of sequences (" + std::to_string(limit) + ") is attained." +
         " Please contact Movrel for help.";
}
inline std::string MaxCharactersRead(int limit) {
  return "The maximum number of characters (" + std::to_string(limit) + ") is attained." +
         " Please contact Movrel for help.";
}
inline std::string WeightNotNumber(const std::string& character) {
  // The character is taken as text and printed verbatim, so a caller can pass whatever the file
  // held. The closing sentence follows it directly.
  return "The data file contains an error concerning the weight of character number " + character +
         " The weight has been set to 10.";
}
inline const std::string WeightCountMismatch =
    "Warning: The number of given weights does not fit to the number of characters.";
inline std::string Renamed(const std::string& oldName, const std::string& newName) {
  // Reports a name change the caller has already made; the 15-character limit only appears in the
  // text and is not checked here. The old name is followed by two spaces.
  return "Warning: Sequence " + oldName + "  has been shortened/renamed to fit into the Tarvane "
         "sequence " + "name limit of 15 characters. New name: " + newName;
}
inline const std::string ContainsN =
    "This file contains at least one N. The more Ns a file contains the less reliable the "
    "phylogenetic analysis will be.";
// The same warning when the file holds no N but '?' (missing data), which the reader keeps as N.
inline const std::string ContainsMissing =
    "This file contains at least one '?' (missing data). The more missing data a file contains the "
    "less reliable the phylogenetic analysis will be.";
// The editor opens a data set of one or two taxa, but not one without any.
inline const std::string NoSequences = "This file contains no sequences.";
// Fixed text with no count, so the caller decides what counts as different sequences.
inline const std::string LessThanThree =
    "This file contains less than 3 different sequences. Return to Data Entry and add further "
    "sequences.";

// The multistate texts differ by the tool that refuses the file: the reduced median network, the
// editor, or the forward simulation. BinaryEditor is the reverse case for the editor.
inline const std::string MultistateRM =
    "This appears to be a multistate rdf file. The reduced median network can only accept binary "
    "rdf files. Please apply the median-joining network method instead, or recode your file as a "
    "binary rdf file using the rdf editor.";
inline const std::string MultistateEditor =
    "This appears to be a multistate rdf file. Please choose the correct data type and try again.";
inline const std::string MultistateSIM =
    "This appears to be a multistate rdf file. The forward simulation can only accept binary rdf "
    "files. Please recode your file as a binary rdf file using the rdf editor.";
inline const std::string BinaryEditor =
    "This appears to be a binary rdf file. Please choose the correct data type and try again.";
// Takes the sequence number as an int and prints it in decimal; the offending character itself is
// not shown.
inline std::string IncorrectCharacter(int taxon) {
  return "Sequence number " + std::to_string(taxon) + " contains an incorrect character. Please "
         "correct" + " the data file and then try again.";
}

// Old fixed-column layout.
inline const std::string OldMultistate =
    "This appears to be a multistate rdf file. The reduced median network can only accept binary "
    "rdf files. Please apply the median-joining network method instead, or recode your file as a "
    "binary rdf file.";
// These three texts belong to the older fixed-column layout. Unlike WeightNotNumber,
// OldWeightNotNumber takes an int number rather than text.
inline std::string OldIncorrectSign(int taxon) {
  return "Sequence number " + std::to_string(taxon) + " contains an incorrect sign. Please correct" +
         " the data file and then try again.";
}
inline std::string OldFrequency(int taxon) {
  return "Sequence number " + std::to_string(taxon) + " contains an error concerning the "
         "frequency. The frequency" + " has now been set to 1.";
}
inline std::string OldWeightNotNumber(int character) {
  return "The data file contains an error concerning the weight of character number " +
         std::to_string(character) + " The weight has now been set to 10.";
}

// Which records share a name: "Taxa 3 and 7 are both named T1." (`kind` "Taxa" or "Characters").
inline std::string BothNamed(const std::string& kind, int first, int second, const std::string& name) {
  // The numbers are printed as given, so the caller chooses whether they are 1-based.
  return kind + " " + std::to_string(first) + " and " + std::to_string(second) + " are both named " +
         name + ".";
}
// Taxa that share a name where the names are not checked: the data are kept, the names said.
// `pairs` are entries such as "3 and 7 (T1)".
inline std::string SameTaxonNames(const std::string& pairs) {
  // The function adds no separators: the caller joins all the pairs into one string, which goes
  // between "taxa " and the final sentence.
  return "Warning: Some taxa of this file have the same name: taxa " + pairs +
         ". All of them are kept, and the network shows each such pair under one name.";
}

// Our own texts for faults the format leaves open.
inline std::string CannotOpen(const std::string& fileName) {
  // The file name is inserted without quotes; CannotWrite follows the same pattern.
  return "The file " + fileName + " cannot be opened.";
}
inline std::string CannotWrite(const std::string& fileName) {
  return "The file " + fileName + " could not be written.";
}
inline const std::string NoCharacters = "The data file contains no characters.";
inline const std::string NotADataFile =
    "This file is not a data file: it holds no sequences in the rdf layout. Please choose an rdf "
    "data file (.rdf, .ami, .rmf, .sco) or a file to translate (.tor, .ych, .phy, .nex).";
// A negative frequency would reach the .out file, which then no longer reads as a network.
inline std::string FrequencyOutOfRange(const std::string& taxon, std::string_view frequency) {
  // The frequency arrives as the raw text, so a value too large for an int can still be shown
  // exactly as written.
  return "Sequence " + taxon + " has the frequency " + std::string(frequency) + ", which is outside "
         "0..2147483647. Please correct the data file and then try again.";
}
// `line` is 1-based.
inline std::string FrequencyNotNumber(std::size_t line, const std::string& taxon, std::string_view frequency) {
  return "Line " + std::to_string(line) + ": the frequency \"" + std::string(frequency) + "\" of sequence " +
         taxon + " is no whole number. Please correct the data file and then try again.";
}
// Takes a long long, so a negative value that was read wider than int is printed without
// truncation.
inline std::string NegativeFrequency(const std::string& taxon, long long frequency) {
  return "Sequence " + taxon + " has the frequency " + std::to_string(frequency) + ", but a "
         "frequency cannot be negative. Please correct the data file and then try again.";
}
inline std::string WrongStateCount(const std::string& taxon, std::size_t states,
                                   std::size_t characters) {
  // For example, WrongStateCount("T1", 9, 10) gives "Sequence T1 has 9 character states, but the
  // data set has 10 characters." followed by the correction request.
  return "Sequence " + taxon + " has " + std::to_string(states) + " character states, but the data "
         "set has " + std::to_string(characters) + " characters. Please correct the data file and "
         "then try again.";
}

}  // namespace rdf_messages
