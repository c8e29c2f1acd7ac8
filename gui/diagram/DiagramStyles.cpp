/*
 * Holds the editing state of the style dialogs (a node's pie slices and outline, scheme colours,
 * link lines and text fonts), loads it from a diagram node or link, writes it back through the
 * diagram's setters and draws small previews. A taxon's slices live in three parallel vectors
 * (colours, frequencies, patterns) that may be longer than sliceCount_. Activate, AddSlice and
 * Accept keep them at least sliceCount_ long, so the 1-based rows 1..sliceCount_ always index
 * them. The Apply functions pass the dialog's two apply flags on to every setter they call.
 */
#include "DiagramStyles.h"

#include "Dialogs.h"
#include "DrawNetwork_Diagramm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Defaults for slices added beyond the loaded ones: black, solid, counting one individual.
constexpr TColor kNewSliceColour = clBlack;
constexpr std::int32_t kNewSliceFrequency = 1;
constexpr std::uint8_t kNewSlicePattern = bsSolid;

// A negative count gives an empty vector, for example -3 gives size 0. The call also shrinks, and
// fill only reaches new elements.
template <class T> void ResizeTo(std::vector<T>& values, int count, T fill) {
  values.resize(static_cast<std::size_t>(std::max(0, count)), fill);
}

// A white pen and brush over the whole area wipe the previous preview before anything is drawn.
void ClearPreview(TCanvas& canvas, int width, int height) {
  canvas.SetPen({clWhite, 1, psSolid});
  canvas.SetBrush({clWhite, bsSolid});
  canvas.Rectangle(0, 0, width, height);
}

}  // namespace

// Index of the pattern in kPiePatternItems, or -1 when it is not listed.
int PiePatternItem(std::uint8_t pattern) {
  for (std::size_t i = 0; i < kPiePatternItems.size(); ++i)
    if (kPiePatternItems[i].Pattern == pattern) return static_cast<int>(i);
  return -1;
}

// Only solid and clear have items (0 and 1); any other style gives -1.
int PenStyleItem(std::uint8_t style) {
  if (style == psSolid) return 0;
  if (style == psClear) return 1;
  return -1;
}

// ---- TTaxonStyle ---------------------------------------------------------------------------------

void TTaxonStyle::SetOutlineWidth(std::int32_t value) {
  // A width outside the range is ignored silently and the previous width stays.
  if (value >= kMinLineWidth && value <= kMaxLineWidth) outlineWidth_ = value;
}

// Each pie setter runs Activate so that the slice count and the other two vectors follow the new
// values.
void TTaxonStyle::SetPieColours(TPieColours value) {
  colours_ = std::move(value);
  Activate();
}

void TTaxonStyle::SetPieFrequencies(TPieFrequencies value) {
  frequencies_ = std::move(value);
  Activate();
}

void TTaxonStyle::SetPiePatterns(TPiePatterns value) {
  patterns_ = std::move(value);
  Activate();
}

// The slice count follows the colours. Shorter frequency or pattern vectors are padded, while
// longer ones keep their extra values. For example, 3 colours and frequencies {7} give frequencies
// {7,1,1}.
void TTaxonStyle::Activate() {
  sliceCount_ = static_cast<int>(colours_.size());
  if (static_cast<int>(frequencies_.size()) < sliceCount_)
    ResizeTo(frequencies_, sliceCount_, kNewSliceFrequency);
  if (static_cast<int>(patterns_.size()) < sliceCount_)
    ResizeTo(patterns_, sliceCount_, kNewSlicePattern);
}

// The vectors grow only when no hidden values lie past the count. Otherwise a slice removed
// earlier reappears with its old values: after removing from 3 slices, adding again shows the
// former third slice.
void TTaxonStyle::AddSlice() {
  ++sliceCount_;
  if (sliceCount_ > static_cast<int>(colours_.size())) {
    ResizeTo(colours_, sliceCount_, kNewSliceColour);
    ResizeTo(frequencies_, sliceCount_, kNewSliceFrequency);
    ResizeTo(patterns_, sliceCount_, kNewSlicePattern);
  }
}

// Row is 1-based. Example: with 3 slices, removing row 2 copies index 2 onto 1, leaving the count
// at 2 and index 2 unchanged.
bool TTaxonStyle::RemoveSlice(int row) {
  // The last slice is refused with a message before the row is checked.
  if (sliceCount_ < 2) {
    dialogs().showMessage("Can not delete last pie. At least one specification must remain.");
    return false;
  }
  if (!ValidRow(row)) return false;
  // The values after the removed slice move up; the last shown row keeps its values, hidden.
  for (int k = row; k < sliceCount_; ++k) {
    colours_[k - 1] = colours_[k];
    frequencies_[k - 1] = frequencies_[k];
    patterns_[k - 1] = patterns_[k];
  }
  --sliceCount_;
  return true;
}

void TTaxonStyle::SetSliceFrequency(int row, std::int32_t value) {
  // Negative frequencies are stored as 0.
  if (ValidRow(row)) frequencies_[row - 1] = std::max<std::int32_t>(0, value);
}

void TTaxonStyle::SetSlicePattern(int row, std::uint8_t pattern) {
  if (ValidRow(row)) patterns_[row - 1] = pattern;
}

void TTaxonStyle::SetSliceColour(int row, TColor colour) {
  if (ValidRow(row)) colours_[row - 1] = colour;
}

// Summed in 64 bits, so many int32 frequencies cannot overflow. Only shown rows count.
std::int64_t TTaxonStyle::SliceTotal() const {
  std::int64_t total = 0;
  for (int k = 0; k < sliceCount_; ++k) total += frequencies_[k];
  return total;
}

// Trims all three vectors to the shown slices, dropping hidden values. When the total differs it
// only warns and changes no value itself.
void TTaxonStyle::Accept() {
  ResizeTo(colours_, sliceCount_, kNewSliceColour);
  ResizeTo(frequencies_, sliceCount_, kNewSliceFrequency);
  ResizeTo(patterns_, sliceCount_, kNewSlicePattern);
  const std::int64_t total = SliceTotal();
  if (total != taxonFrequency_)
    dialogs().showMessage("The entered number of individuals (" + std::to_string(total) +
                          ") does not agree with the real number of individuals within the node (" +
                          std::to_string(taxonFrequency_) +
                          "). Tarvane will adjust your values to the real number of individuals.");
}

// ---- TSchemeColorsEdit ---------------------------------------------------------------------------

void TSchemeColorsEdit::Activate() {
  // The row count follows the colours, and labels are padded with empty strings.
  rowCount_ = static_cast<int>(colours_.size());
  if (static_cast<int>(labels_.size()) < rowCount_) ResizeTo(labels_, rowCount_, std::string());
}

void TSchemeColorsEdit::SetRowColour(int row, TColor colour) {
  if (row >= 1 && row <= rowCount_) colours_[row - 1] = colour;
}

// Both vectors are cut to the row count, and missing colours are filled with yellow.
void TSchemeColorsEdit::Accept() {
  ResizeTo(colours_, rowCount_, clYellow);
  ResizeTo(labels_, rowCount_, std::string());
}

// ---- TLinkStyle, TTextStyle -------------------------------------------------------------------

void TLinkStyle::SetWidth(std::int32_t value) {
  if (value >= kMinLineWidth && value <= kMaxLineWidth) width_ = value;
}

void TTextStyle::SetSize(std::int32_t value) {
  // An out-of-range size keeps the old size after the message.
  if (value < kMinTextSize || value > kMaxTextSize) {
    dialogs().showMessage("Value of font size is out of range.");
    return;
  }
  size_ = value;
}

void TTextStyle::SetStyleBit(std::uint8_t bit, bool on) {
  // Sets or clears only the given bits. Example: style 0b0011 with bit 0b0010 off gives 0b0001.
  style_ = static_cast<std::uint8_t>(on ? style_ | bit : style_ & ~bit);
}

// ---- Loading and applying --------------------------------------------------------------------

void LoadLinkStyle(TLinkStyle& style, const LinkType& link) {
  style.SetWidth(link.LineWidth);
  style.SetStyle(link.LineStyle);
  style.SetColor(link.LineColor);
  // The apply flags are reset on each load, so an earlier choice is not carried to another link.
  style.SetApplyOutsideTorso(false);
  style.SetApplyWithinTorso(false);
}

void LoadTaxonStyle(TTaxonStyle& style, const TaxonType& node) {
  TPieColours colours;
  TPieFrequencies frequencies;
  TPiePatterns patterns;
  for (const Pie& p : node.Pies) {
    colours.push_back(p.PieColor);
    frequencies.push_back(p.PieFrequency);
    patterns.push_back(p.PiePattern);
  }
  // A node without pies gets one black slice carrying its whole frequency.
  if (colours.empty()) {
    colours.push_back(kNewSliceColour);
    frequencies.push_back(node.Frequency);
    patterns.push_back(kNewSlicePattern);
  } else if (colours.size() == 1 && frequencies[0] > 1) {
    // Offered ready to be split: one individual in a black slice of its own.
    --frequencies[0];
    colours.push_back(kNewSliceColour);
    frequencies.push_back(kNewSliceFrequency);
    patterns.push_back(kNewSlicePattern);
  }
  // This is the frequency Accept compares the slice total against.
  style.SetTaxonFrequency(node.Frequency);
  style.SetOutlineWidth(node.LineWidth);
  style.SetOutlineStyle(node.LineStyle);
  style.SetOutlineColor(node.LineColor);
  style.SetPieColours(std::move(colours));
  style.SetPieFrequencies(std::move(frequencies));
  style.SetPiePatterns(std::move(patterns));
  style.SetApplyAllTaxa(false);
  style.SetApplyAllMedians(false);
}

// Node is 1-based. The pies produced by TSchemeColouring are preferred, and when it returns none
// the stored pies are used. The taxon is copied, so the diagram itself is not changed here.
void LoadTaxonStyle(TTaxonStyle& style, const TNetwork_Diagramm& diagram, int node) {
  const TaxonType& taxon = diagram.Taxa[node - 1];
  std::vector<Pie> drawn = TSchemeColouring(diagram).PiesFor(taxon);
  if (drawn.empty()) return LoadTaxonStyle(style, taxon);
  TaxonType asDrawn = taxon;
  asDrawn.Pies = std::move(drawn);
  LoadTaxonStyle(style, asDrawn);
}

void LoadTextStyle(TTextStyle& style, std::int32_t height, std::uint8_t fontStyle, TColor color) {
  style.SetSize(height);
  style.SetStyle(fontStyle);
  style.SetColor(color);
  style.SetApplyFirst(false);
  style.SetApplySecond(false);
}

void ApplyLinkStyle(TNetwork_Diagramm& diagram, int link, const TLinkStyle& style) {
  const bool outside = style.ApplyOutsideTorso(), within = style.ApplyWithinTorso();
  diagram.SetLinkLineWidth(link, style.Width(), outside, within);
  diagram.SetLinkLineStyle(link, style.Style(), outside, within);
  diagram.SetLinkLineColor(link, style.Color(), outside, within);
}

void ApplyTaxonStyle(TNetwork_Diagramm& diagram, int node, const TTaxonStyle& style) {
  // A node outside 1..NodeCount is ignored.
  if (node < 1 || node > diagram.NodeCount()) return;
  // Every colour scheme is switched off before hand-set pies are written.
  for (SchemeType& scheme : diagram.ColorSchemes) scheme.SchemeActive = false;
  const bool medians = style.ApplyAllMedians(), taxa = style.ApplyAllTaxa();
  diagram.SetTaxonLineWidth(node, style.OutlineWidth(), medians, taxa);
  diagram.SetTaxonLineStyle(node, style.OutlineStyle(), medians, taxa);
  diagram.SetTaxonLineColor(node, style.OutlineColor(), medians, taxa);
  const TPieColours& colours = style.PieColours();
  // The clicked node's pie list is sized to the dialog's slice count before any segment is set.
  diagram.Taxa[node - 1].Pies.resize(colours.size());
  // The frequencies first: they give every selected node as many segments as the dialog has
  // slices, so the colours and patterns below reach all of them, not only the clicked node.
  diagram.SetTaxonPieFrequencies(node, style.PieFrequencies(), medians, taxa);
  const TPiePatterns& patterns = style.PiePatterns();
  for (std::size_t k = 0; k < colours.size(); ++k) {
    const int segment = static_cast<int>(k) + 1;
    diagram.SetTaxonPieColor(node, segment, colours[k], medians, taxa);
    // Segments beyond the pattern vector keep their current pattern.
    if (k < patterns.size()) diagram.SetTaxonPiePattern(node, segment, patterns[k], medians, taxa);
  }
}

void ApplyTaxonNameStyle(TNetwork_Diagramm& diagram, int node, const TTextStyle& style) {
  // ApplyFirst selects taxa and ApplySecond medians, while the setters take them in
  // medians-then-taxa order.
  const bool taxa = style.ApplyFirst(), medians = style.ApplySecond();
  diagram.SetTaxonNameColor(node, style.Color(), medians, taxa);
  diagram.SetTaxonNameHeight(node, style.Size(), medians, taxa);
  diagram.SetTaxonNameStyle(node, style.Style(), medians, taxa);
}

void ApplyMutationStyle(TNetwork_Diagramm& diagram, int link, int mutation,
                        const TTextStyle& style) {
  // The first flag widens to the whole link, the second to all mutations.
  const bool wholeLink = style.ApplyFirst(), all = style.ApplySecond();
  diagram.SetMutationNameColor(link, mutation, style.Color(), wholeLink, all);
  diagram.SetMutationNameStyle(link, mutation, style.Style(), wholeLink, all);
  diagram.SetMutationNameHeight(link, mutation, style.Size(), wholeLink, all);
}

void ActivateScheme(TNetwork_Diagramm& diagram, int scheme, const TSchemeColours& colours) {
  // The scheme index is 1-based, and an out-of-range scheme is ignored.
  if (scheme < 1 || scheme > static_cast<int>(diagram.ColorSchemes.size())) return;
  SchemeType& chosen = diagram.ColorSchemes[scheme - 1];
  chosen.SchemeColors = colours;
  // Painting reads colours and labels in parallel.
  chosen.SchemeColors.resize(chosen.SchemeLabels.size(), clYellow);
  // Afterwards exactly one scheme, the chosen one, is active.
  for (SchemeType& s : diagram.ColorSchemes) s.SchemeActive = false;
  chosen.SchemeActive = true;
}

// ---- Previews -----------------------------------------------------------------------------------

void DrawPiePreview(TCanvas& canvas, int width, int height, const TTaxonStyle& style) {
  ClearPreview(canvas, width, height);
  // The radius is a quarter of the width, centred in the area. For example, width 100 gives radius
  // 25 at x 50.
  const int r = RoundEven(width / 4.0);
  const int cx = RoundEven(width / 2.0), cy = RoundEven(height / 2.0);
  const std::int64_t total = style.SliceTotal();
  // With a zero total only the outline is drawn.
  if (total > 0) {
    double start = 0;
    for (int k = 0; k < style.SliceCount(); ++k) {
      const std::int32_t f = style.PieFrequencies()[k];
      // Empty slices are skipped, so they draw no wedge and do not move the start angle.
      if (f <= 0) continue;
      // Sweeps are in radians and add up to a full circle. Example: frequencies 1 and 3 give π/2
      // then 3π/2, starting at 0.
      const double sweep = static_cast<double>(f) / static_cast<double>(total) * 2 * std::numbers::pi;
      canvas.SetPen({style.PieColours()[k], 1, psSolid});
      canvas.SetBrush({style.PieColours()[k], style.PiePatterns()[k]});
      canvas.Pie(cx - r, cy - r, cx + r, cy + r, start, sweep);
      start += sweep;
    }
  }
  canvas.SetPen({style.OutlineColor(), style.OutlineWidth(), style.OutlineStyle()});
  // A clear brush draws the outline over the pie without filling it.
  canvas.SetBrush({clWhite, bsClear});
  canvas.Ellipse(cx - r, cy - r, cx + r, cy + r);
}

void DrawLinkPreview(TCanvas& canvas, int width, int height, const TLinkStyle& style) {
  ClearPreview(canvas, width, height);
  canvas.SetPen({style.Color(), style.Width(), style.Style()});
  const int y = RoundEven(height / 2.0);
  // The sample line spans the middle half of the width at mid height.
  canvas.Line(RoundEven(width / 4.0), y, RoundEven(3.0 * width / 4.0), y);
}

void DrawTextPreview(TCanvas& canvas, int width, int height, const TTextStyle& style) {
  ClearPreview(canvas, width, height);
  canvas.SetFont({"Arial", style.Size(), style.Style(), style.Color()});
  // The sample text starts at a quarter of the width, at mid height.
  canvas.TextOut(RoundEven(width / 4.0), RoundEven(height / 2.0), "example");
}
