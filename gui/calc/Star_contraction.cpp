#include "Star_contraction.h"

#include "Dialogs.h"
#include "Median_joining.h"
#include "OutFile.h"
#include "Reduced_median.h"
#include "UHelp.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_set>

using outfile::RightJustify;

namespace sc_messages {
std::string ContinueQuestion(int remaining) {
  return "There are " + RightJustify(remaining, 4) + " taxa left. Should the contraction" +
         " be continued?";
}
std::string FinishedMessage(int remaining) {
  return "Have finished star contraction. There are " + std::to_string(remaining) + " taxa left.";
}
std::string CannotWrite(const std::string& fileName) {
  return "The file " + fileName + " could not be written.";
}
std::string TaxaLost(const std::vector<std::string>& names) {
  return "Star contraction has stopped: the taxa " + JoinedWithAnd(names, 10) +
         " would not be written exactly once to the result file. No file has been written." +
         " Please contact Movrel for help.";
}
}  // namespace sc_messages

bool LoadStarDataSet(Trdf_DataSet& data, const std::string& fileName, bool aminoAcids,
                     bool checkNames, bool showMessages) {
  // Reading for star contraction differs from reading for median joining only in the blanks
  // removed from the names (the two tags show the same messages).
  TDataSetReading how = MJReading(aminoAcids, showMessages, checkNames);
  how.RemoveBlanks = true;
  return ReadDataSet(data, fileName, how);
}

// ---------------------------------------------------------------------------------------------

TStar::TStar(int centre_, bool median_) : centre(centre_), median(median_) {
  classes[1].push_back(centre_);
}

int TStar::MemberCount() const {
  std::size_t k = 0;
  for (const auto& c : classes) k += c.size();
  return static_cast<int>(k) - (classes[1].empty() ? 0 : 1);
}

std::vector<int> TStar::Members() const {
  std::vector<int> m;
  for (int d = 1; d < static_cast<int>(classes.size()); ++d) {
    const auto& c = classes[static_cast<std::size_t>(d)];
    for (std::size_t i = 0; i < c.size(); ++i)
      if (!IsCentreEntry(d, i)) m.push_back(c[i]);
  }
  return m;
}

void TStar::Clear() {
  for (auto& c : classes) c.clear();
  classes[1].push_back(centre);
}

void TStar::Renumber(int newCentre) {
  centre = newCentre;
  classes[1].front() = newCentre;
}

namespace {

// The distances of sequences 1..size, each computed once when first asked for, while the table
// stays small; beyond that every distance is computed when asked.
class DistanceTable {
public:
  DistanceTable(const Trdf_DataSet& data, int size) : data_(data), size_(size) {
    if (size <= CachedUpTo) table_.assign(static_cast<std::size_t>(size + 1) * (size + 1), -1);
  }
  int operator()(int a, int b) {
    if (table_.empty() || a > size_ || b > size_) return data_.UnweightedDistance(a, b, true);
    int& v = table_[static_cast<std::size_t>(a) * (size_ + 1) + b];
    if (v < 0) v = table_[static_cast<std::size_t>(b) * (size_ + 1) + a] =
                 data_.UnweightedDistance(a, b, true);
    return v;
  }

private:
  static constexpr int CachedUpTo = 2000;
  const Trdf_DataSet& data_;
  int size_;
  std::vector<int> table_;
};

}  // namespace

bool TStar::Remove(int taxon) {
  bool removed = false;
  for (std::size_t d = 1; d < classes.size(); ++d) {
    auto& c = classes[d];
    const auto from = d == 1 ? c.begin() + 1 : c.begin();  // the centre's entry stays
    const auto it = std::find(from, c.end(), taxon);
    if (it == c.end()) continue;
    c.erase(it);
    removed = true;
  }
  return removed;
}

TStarContraction::TStarContraction(Trdf_DataSet& data, std::string dataFileName, int radius,
                                   TStarObserver* observer)
    : data_(data),
      fileName_(std::move(dataFileName)),
      radius_(std::clamp(radius, 1, MaxRadius)),
      observer_(observer),
      n_(data.TaxaCount()),
      counts_(static_cast<std::size_t>(data.TaxaCount()) + 1, 0) {}

void TStarContraction::Line(const std::string& text) {
  protocol_ += text;
  protocol_ += "\r\n";
}

std::size_t TStarContraction::ClusterOf(int centre) {
  const auto it = clusterOfCentre_.find(centre);
  if (it != clusterOfCentre_.end()) return it->second;
  const std::size_t c = clusters_.size();
  clusterOfCentre_[centre] = c;
  clusterHolding_[centre] = c;
  clusters_.push_back({centre});
  return c;
}

void TStarContraction::AddToCluster(std::size_t cluster, int taxon) {
  clusters_[cluster].push_back(taxon);
  clusterHolding_[taxon] = cluster;
}

void TStarContraction::gleichetaxafeststellen() {
  Line("Results of star contraction of the data file " + fileName_);
  Line("Identical taxa: ");
  Line("");
  std::vector<bool> identical(static_cast<std::size_t>(n_) + 1, false);
  int pairs = 0;
  for (int i = 1; i < n_; ++i) {
    if (observer_) observer_->EquivalentProgress(i * 100 / std::max(1, n_ - 1), pairs);
    if (identical[static_cast<std::size_t>(i)]) continue;
    for (int j = i + 1; j <= n_; ++j) {
      // A taxon already clustered with an earlier one stays there.
      if (identical[static_cast<std::size_t>(j)] || Distance(i, j) != 0) continue;
      identical[static_cast<std::size_t>(j)] = true;
      ++pairs;
      data_.Taxon(j).Active = 0;
      AddToCluster(ClusterOf(i), j);
      Line("Taxon " + RightJustify(data_.Taxon(i).Name, 6) + " with taxon " +
           RightJustify(data_.Taxon(j).Name, 6));
    }
  }
  if (observer_) observer_->EquivalentProgress(100, pairs);
}

int TStarContraction::Remaining() const {
  int r = 0;
  for (int i = 1; i <= n_; ++i) r += data_.Taxon(i).Active ? 1 : 0;
  return r;
}

std::vector<int> TStarContraction::NotWrittenOnce() const {
  std::vector<int> written(static_cast<std::size_t>(n_) + 1, 0);
  for (int i = 1; i <= n_; ++i) {
    if (!data_.Taxon(i).Active) continue;
    ++written[static_cast<std::size_t>(i)];
    const auto it = clusterOfCentre_.find(i);
    if (it == clusterOfCentre_.end()) continue;
    const std::vector<int>& cluster = clusters_[it->second];
    for (std::size_t m = 1; m < cluster.size(); ++m)
      if (cluster[m] >= 1 && cluster[m] <= n_) ++written[static_cast<std::size_t>(cluster[m])];
  }
  std::vector<int> faults;
  for (int i = 1; i <= n_; ++i)
    if (written[static_cast<std::size_t>(i)] != 1) faults.push_back(i);
  return faults;
}

void TStarContraction::medianvektoren() {
  std::unordered_set<std::string> known;
  for (const Trdf_Sequence& t : data_.Taxa)
    if (t.Active) known.insert(t.States);
  const auto active = [&](int t) { return data_.Taxon(t).Active != 0; };
  const int limit = radius_ + 1;
  DistanceTable dist(data_, n_);
  for (int i = 1; i <= n_ - 2; ++i) {
    if (!active(i)) continue;
    if (observer_) observer_->ExaminedSequence(i, data_.TaxaCount() - n_);
    for (int k = i + 1; k <= n_; ++k) {
      if (!active(k) || dist(i, k) != 2) continue;
      for (int j = k + 1; j <= n_; ++j) {
        KeepAlive();
        if (!active(j)) continue;
        const int dij = dist(i, j), dkj = dist(k, j);
        if (dij <= 1 || dij > limit || dkj <= 1 || dkj > limit) continue;
        const std::string& si = data_.Taxon(i).States;
        const std::string& sk = data_.Taxon(k).States;
        const std::string& sj = data_.Taxon(j).States;
        std::string median = si;
        for (std::size_t c = 0; c < median.size(); ++c)
          median[c] = si[c] == sk[c] || si[c] == sj[c] ? si[c] : sk[c];
        if (known.count(median)) continue;
        if (data_.TaxaCount() >= rdf_limits::MaxTaxaWithMedians) {
          if (!limitShown_)
            dialogs().showMessage(sc_messages::TooManySequences, DialogKind::Warning);
          limitShown_ = true;
          return;
        }
        known.insert(median);
        Trdf_Sequence mv;
        mv.States = std::move(median);
        mv.Name = "Sco";
        mv.Frequency = 0;
        data_.Taxa.push_back(std::move(mv));
        counts_.push_back(0);
      }
    }
  }
  if (observer_) observer_->ExaminedSequence(n_, data_.TaxaCount() - n_);
}

void TStarContraction::Expansionszentren_bestimmen() {
  stars_.clear();
  const int total = data_.TaxaCount();
  for (int p = 1; p <= total; ++p) {
    if (!data_.Taxon(p).Active) continue;
    TStar star(p, p > n_);
    const int cp = counts_[static_cast<std::size_t>(p)];
    for (int t = 1; t <= n_; ++t) {
      if (t == p || !data_.Taxon(t).Active) continue;
      KeepAlive();
      const int d = Distance(p, t);
      if (d <= 0 || d > radius_) continue;
      const int ct = counts_[static_cast<std::size_t>(t)];
      if (ct == 0 || cp >= 2 * ct) star.classes[static_cast<std::size_t>(d)].push_back(t);
    }
    const auto count = [&](int d) {
      return static_cast<int>(star.classes[static_cast<std::size_t>(d)].size());
    };
    const int c1 = count(1), c2 = count(2), c3 = count(3);  // class 1 holds the centre too
    if ((c1 <= 2 && cp <= 1) || c1 + c2 + c3 == 1 || (c2 * 0.5 + c1 + c3 * 0.25 < 4.5 && cp < 2))
      continue;
    stars_.push_back(std::move(star));
  }
  if (observer_) observer_->Cliques(static_cast<int>(stars_.size()));
}

namespace {

// One entry of a taxon in a star: the star, the class, and whether it is the centre's own entry.
struct Membership {
  std::size_t star;
  int cls;
  bool centre;
};

// Where each taxon stands in the stars, centres' own entries included: (star, class) pairs in
// star order.
std::unordered_map<int, std::vector<Membership>> Memberships(const std::vector<TStar>& stars) {
  std::unordered_map<int, std::vector<Membership>> m;
  for (std::size_t s = 0; s < stars.size(); ++s)
    for (int d = 1; d <= TStarContraction::MaxRadius; ++d) {
      const auto& c = stars[s].classes[static_cast<std::size_t>(d)];
      for (std::size_t i = 0; i < c.size(); ++i)
        m[c[i]].push_back({s, d, stars[s].IsCentreEntry(d, i)});
    }
  return m;
}

// A member leaves one class of a star (the centre's own entry is no member and stays).
void RemoveFromClass(TStar& star, int d, int taxon) {
  auto& c = star.classes[static_cast<std::size_t>(d)];
  const auto from = d == 1 ? c.begin() + 1 : c.begin();
  c.erase(std::remove(from, c.end(), taxon), c.end());
}

}  // namespace

void TStarContraction::ResolveOverlaps() {
  // Every step sees a star's centre as the first entry of class 1 of its own star, so a centre
  // that another star claims leaves that star and stays a centre: no centre is contracted into a
  // neighbour while its own star is contracted into it.
  //
  // 1. A taxon stays in its nearest star only, except that a nearer median-vector star does not
  // take it away from a star centred on a taxon. A centre standing in a farther class of another
  // star leaves it (its own class is 1); one in class 1 of a later median-vector star leaves that.
  {
    const auto all = Memberships(stars_);
    for (const auto& [t, ms] : all)
      for (const Membership& far : ms) {
        if (far.centre) continue;
        const bool drop = std::any_of(ms.begin(), ms.end(), [&](const Membership& near) {
          if (near.cls < far.cls)
            return !(stars_[near.star].median && !stars_[far.star].median);
          return near.centre && far.cls == 1 && near.star < far.star &&
                 stars_[far.star].median;
        });
        if (drop) RemoveFromClass(stars_[far.star], far.cls, t);
      }
  }
  // 2. Potential median vectors survive only as centres of stars that keep members; their members
  // leave the farther classes of the other stars.
  for (int p = n_ + 1; p <= data_.TaxaCount(); ++p) data_.Taxon(p).Active = 0;
  for (TStar& star : stars_) {
    if (!star.median) continue;
    if (star.MemberCount() == 1)
      star.Clear();
    else
      data_.Taxon(star.centre).Active = 1;
  }
  for (std::size_t m = 0; m < stars_.size(); ++m) {
    if (!stars_[m].median) continue;
    for (int d = 1; d <= MaxRadius; ++d) {
      const auto& c = stars_[m].classes[static_cast<std::size_t>(d)];
      for (std::size_t i = 0; i < c.size(); ++i) {
        if (stars_[m].IsCentreEntry(d, i)) continue;
        for (std::size_t s = 0; s < stars_.size(); ++s)
          if (s != m)
            for (int far = d + 1; far <= MaxRadius; ++far) RemoveFromClass(stars_[s], far, c[i]);
      }
    }
  }
  // 3. A taxon at the same distance from two centres belongs to neither; a centre at distance 1
  // from another centre stays the centre of its own star and leaves the other.
  {
    const auto all = Memberships(stars_);
    for (const auto& [t, ms] : all)
      for (const Membership& a : ms) {
        if (a.centre) continue;
        const bool twice = std::any_of(ms.begin(), ms.end(), [&](const Membership& b) {
          return b.star != a.star && b.cls == a.cls;
        });
        if (twice) RemoveFromClass(stars_[a.star], a.cls, t);
      }
  }
  // 4. Members of the stars that will be contracted leave the active taxa.
  for (TStar& star : stars_) {
    const int members = star.MemberCount();
    if (star.median && members <= 1) {
      star.Clear();
      continue;
    }
    if (members > 1 || (members == 1 && !star.median))
      for (int t : star.Members()) data_.Taxon(t).Active = 0;
  }
  // 5. Members that share a mutation with a taxon left outside return to the active taxa.
  problem_zuordnungen();
}

void TStarContraction::problem_zuordnungen() {
  const int total = data_.TaxaCount();
  DistanceTable dist(data_, total);
  std::vector<int> bottleneck(static_cast<std::size_t>(total) + 1);
  std::vector<bool> done(static_cast<std::size_t>(total) + 1);
  for (std::size_t s = 0; s < stars_.size(); ++s) {
    TStar& star = stars_[s];
    if (star.MemberCount() == 0) continue;
    if (observer_) observer_->CheckingClique(static_cast<int>(s) + 1);
    const int centre = star.centre;
    // bottleneck[x]: the smallest largest step of a chain of active taxa from the centre to x; x
    // is reached by steps shorter than d exactly when this is below d. Recomputed when members
    // return to the active taxa.
    bool stale = true;
    const auto computeBottleneck = [&] {
      std::fill(bottleneck.begin(), bottleneck.end(), std::numeric_limits<int>::max());
      std::fill(done.begin(), done.end(), false);
      bottleneck[static_cast<std::size_t>(centre)] = 0;
      for (;;) {
        int u = 0;
        for (int x = 1; x <= total; ++x)
          if (!done[static_cast<std::size_t>(x)] && (x == centre || data_.Taxon(x).Active) &&
              bottleneck[static_cast<std::size_t>(x)] != std::numeric_limits<int>::max() &&
              (u == 0 ||
               bottleneck[static_cast<std::size_t>(x)] < bottleneck[static_cast<std::size_t>(u)]))
            u = x;
        if (u == 0) break;
        done[static_cast<std::size_t>(u)] = true;
        for (int x = 1; x <= total; ++x) {
          if (done[static_cast<std::size_t>(x)] || !data_.Taxon(x).Active) continue;
          const int step = std::max(bottleneck[static_cast<std::size_t>(u)], dist(u, x));
          if (step < bottleneck[static_cast<std::size_t>(x)])
            bottleneck[static_cast<std::size_t>(x)] = step;
        }
      }
      stale = false;
    };
    const std::string& sc = data_.Taxon(centre).States;
    std::vector<int> members = star.Members();
    for (int t = 1; t <= n_; ++t) {
      if (t == centre || !data_.Taxon(t).Active || members.empty()) continue;
      KeepAlive();
      const int d = dist(centre, t);
      if (d < 1) continue;
      if (d > 1) {
        if (stale) computeBottleneck();
        const bool reached = bottleneck[static_cast<std::size_t>(t)] < d;
        if (reached) continue;
      }
      const std::string& st = data_.Taxon(t).States;
      std::vector<int> released;
      for (int m : members) {
        const std::string& sm = data_.Taxon(m).States;
        for (std::size_t k = 0; k < sc.size(); ++k)
          if (st[k] != sc[k] && !data_.AmbiguousStates.Contains(st[k]) && sm[k] == st[k]) {
            released.push_back(m);
            break;
          }
      }
      for (int m : released) {
        star.Remove(m);
        data_.Taxon(m).Active = 1;
        stale = true;
      }
      if (!released.empty()) members = star.Members();
    }
  }
  for (TStar& star : stars_) {
    if (!star.median || star.MemberCount() > 1) continue;
    for (int t : star.Members()) data_.Taxon(t).Active = 1;
    star.Clear();
  }
}

void TStarContraction::Contract() {
  contracted_.clear();
  std::vector<int> used;        // potential median vectors used, in order
  std::vector<int> usedCounts;  // their contraction counts
  for (std::size_t s = 0; s < stars_.size(); ++s) {
    TStar& star = stars_[s];
    const int members = star.MemberCount();
    if (!(members > 1 || (members == 1 && !star.median))) continue;
    int centreCount = 0;
    std::string line;
    if (star.median) {
      const int k = static_cast<int>(used.size()) + 1;
      const std::string name = "sco" + RightJustify(total_ + k, 3);
      Line("Have generated a median vector. Name of the sequence: " + name);
      Line("Sequence of the median vector: ");
      Line(data_.Taxon(star.centre).States);
      line = "Have contracted seq. " + name;
      used.push_back(star.centre);
      star.Renumber(n_ + k);  // its place once the round ends
    } else {
      line = "Have contracted seq. " + RightJustify(data_.Taxon(star.centre).Name, 6);
    }
    for (int m : star.Members()) {
      ++centreCount;
      line += " with " + RightJustify(data_.Taxon(m).Name, 6);
      data_.Taxon(m).Active = 0;
    }
    Line(line);
    if (star.median)
      usedCounts.push_back(centreCount);
    else
      counts_[static_cast<std::size_t>(star.centre)] += centreCount;
    contracted_.push_back(s);
  }
  // The used median vectors become sequences n+1, n+2, ...; the others are dropped.
  std::vector<Trdf_Sequence> kept;
  for (int p : used) kept.push_back(data_.Taxon(p));
  data_.Taxa.resize(static_cast<std::size_t>(n_));
  counts_.resize(static_cast<std::size_t>(n_) + 1);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    kept[k].Active = 1;
    kept[k].Name = "sco" + std::to_string(total_ + static_cast<int>(k) + 1);
    data_.Taxa.push_back(std::move(kept[k]));
    counts_.push_back(usedCounts[k]);
  }
  n_ += static_cast<int>(used.size());
  total_ += static_cast<int>(used.size());
  Line("");

  // The clusters: each member joins its centre's cluster and brings its own cluster along. A
  // centre already contracted into a star handled before takes its members to where it went, so
  // the result does not hang on the order of the stars.
  for (std::size_t s : contracted_) {
    const TStar& star = stars_[s];
    const auto held = clusterHolding_.find(star.centre);
    const std::size_t target =
        held != clusterHolding_.end() ? held->second : ClusterOf(star.centre);
    for (int m : star.Members()) {
      const auto own = clusterOfCentre_.find(m);
      if (own != clusterOfCentre_.end() && own->second != target) {
        const std::size_t from = own->second;
        clusterOfCentre_.erase(own);
        for (int t : clusters_[from]) AddToCluster(target, t);
        clusters_[from].clear();
      } else if (const auto h = clusterHolding_.find(m);
                 h == clusterHolding_.end() || h->second != target) {
        AddToCluster(target, m);
      }
    }
  }
  stars_.clear();
}

void TStarContraction::Round() {
  medianvektoren();
  Expansionszentren_bestimmen();
  ResolveOverlaps();
  Contract();
}

void TStarContraction::ZeroConstantWeights() {
  // With one active taxon or none every character is constant among them.
  const Trdf_Sequence* first = nullptr;
  for (int i = 1; i <= n_ && !first; ++i)
    if (data_.Taxon(i).Active) first = &data_.Taxon(i);
  for (std::size_t c = 0; c < data_.Characters.size(); ++c) {
    bool constant = true;
    for (int i = 1; i <= n_ && constant; ++i)
      constant = !data_.Taxon(i).Active || data_.Taxon(i).States[c] == first->States[c];
    if (constant) data_.Characters[c].Weight = 0;
  }
}

std::string TStarContraction::ScoText() const {
  const std::string eol = "\r\n";
  std::vector<std::size_t> columns;
  for (std::size_t c = 0; c < data_.Characters.size(); ++c)
    if (data_.Characters[c].Weight > 0) columns.push_back(c);
  std::string out = " S;1.0" + eol;
  for (std::size_t c : columns) out += data_.Characters[c].Name + ";";
  out += eol;
  for (std::size_t c : columns) out += std::to_string(data_.Characters[c].Weight) + ";";
  out += eol;
  const auto taxonLines = [&](const Trdf_Sequence& taxon, const std::string& states) {
    out += ">" + taxon.Name + ";" + std::to_string(taxon.Frequency) + ";";
    for (const std::string& info : taxon.Info) out += info + ";";
    out += eol;
    for (std::size_t c : columns) out += states[c];
    out += eol;
  };
  for (int i = 1; i <= n_; ++i) {
    const Trdf_Sequence& taxon = data_.Taxon(i);
    if (!taxon.Active) continue;
    taxonLines(taxon, taxon.States);
    const auto it = clusterOfCentre_.find(i);
    if (it == clusterOfCentre_.end()) continue;
    const std::vector<int>& cluster = clusters_[it->second];
    for (std::size_t m = 1; m < cluster.size(); ++m)
      taxonLines(data_.Taxon(cluster[m]), taxon.States);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

std::optional<std::string> AskSaveName(const char* title, const char* filter,
                                       const std::string& dataFileName, const std::string& ext) {
  FileDialogRequest request;
  request.title = title;
  request.filter = filter;
  request.defaultExt = ext;
  request.fileName = ProposedName(dataFileName, ext);
  auto chosen = dialogs().saveFileName(request);
  if (!chosen) return std::nullopt;
  ForceFileExtension(ext, *chosen);
  if (RefuseInputFile(*chosen, dataFileName)) return std::nullopt;
  return chosen;
}

bool WriteChecked(const std::string& fileName, const std::string& text) {
  if (WriteWholeFile(fileName, text)) return true;
  dialogs().showMessage(sc_messages::CannotWrite(fileName), DialogKind::Error);
  return false;
}

}  // namespace

bool RunStarContraction(Trdf_DataSet& data, const std::string& dataFileName, int radius,
                        TStarObserver* observer) {
  if (data.TaxaCount() <= 2) return false;
  const auto protocolName =
      AskSaveName(sc_messages::ProtocolTitle, sc_messages::ProtocolFilter, dataFileName, "pro");
  // The protocol file is created before the calculation, so a folder that cannot be written to
  // is known before anything is calculated.
  if (!protocolName || !WriteChecked(*protocolName, "")) return false;

  TStarContraction calc(data, dataFileName, radius, observer);
  calc.gleichetaxafeststellen();
  for (int round = 1; round <= 3; ++round) {
    calc.Round();
    // A result that lacks a taxon (or holds one twice) is never written: the run ends here and
    // the protocol file made at the start goes too.
    if (const std::vector<int> faults = calc.NotWrittenOnce(); !faults.empty()) {
      std::vector<std::string> names;
      for (int t : faults) names.push_back(calc.Data().Taxon(t).Name);
      dialogs().showMessage(sc_messages::TaxaLost(names), DialogKind::Error);
      std::error_code ignored;
      std::filesystem::remove(*protocolName, ignored);
      return false;
    }
    const int remaining = calc.Remaining();
    if (round < 3 && !dialogs().askYesNo(sc_messages::ContinueQuestion(remaining))) break;
    if (round == 3) dialogs().showMessage(sc_messages::FinishedMessage(remaining));
  }
  calc.ZeroConstantWeights();
  if (!WriteChecked(*protocolName, calc.Protocol())) return false;
  const auto resultName =
      AskSaveName(sc_messages::ResultTitle, sc_messages::ResultFilter, dataFileName, "SCO");
  if (!resultName) return false;
  return WriteChecked(*resultName, calc.ScoText());
}
