// The instrument's headline figures, measured from the outside through the host harness on the
// thread's own CPU clock (one core, 44.1 kHz, 512-frame float blocks), beside the peer
// instruments measured the same way in the same run (a shared machine swings too much between
// runs for anything but same-run ratios to count):
//   held chords of 64 voices and of one, on a patch matched to the peers' plain two-oscillator
//   voice and on a heavy one, x real time;
//   a busy note pattern (BusyPattern) on a few programs, and its first seconds on every program
//   of the bank, CPU seconds;
//   an idle instance, share of a core; the first instance in the process and every later one,
//   ms; what one more instance holds.
// The peers play their default patch. KV_BENCH_BEFORE_PLUGIN may name a library of this
// instrument built from an older commit, measured in the same run in a column of its own.
#include "InstrumentFigures.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "BusyPattern.h"
#include "base/ParameterIds.h"
#include "harness/EffectSettings.h"
#include "harness/VstHost.h"
#include "voice/WaveformProvider.h"

namespace {

namespace P = ParameterIndex;
using Row = P::OscillatorRow;
using Cell = std::optional<double>;

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kChordVoices = 64;
constexpr int kChordLowestKey = 24;
constexpr std::uint8_t kChordVelocity = 100;
constexpr double kHoldSeconds = 8.0;  // the pads' attacks and decays take seconds
constexpr double kPatternSeconds = 60.0;
constexpr double kBankSeconds = 10.0;
constexpr int kRemeasured = 8;  // the heaviest of the bank scan, measured twice more
constexpr int kHeaviestShown = 3;
constexpr int kPeerRunEvery = 16;  // programs of the bank scan between two runs of each peer
constexpr const char* kPatternPrograms[] = {"Relic Pad", "Ocean-Waves by Mirtovel"};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::size_t HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

int BlocksFor(double seconds) { return static_cast<int>(std::ceil(seconds * kRate / kBlock)); }

// One instrument of the run, one column of the table.
struct Subject {
  std::string heading;
  std::string path;
  bool ours = false;   // this instrument (or an older build of it): patches built, programs played
  std::string absent;  // why it is not measured; empty when it is
};

std::unique_ptr<harness::VstHost> Loaded(const Subject& subject) {
  auto host = std::make_unique<harness::VstHost>();
  if (!host->Load(subject.path)) {
    std::fprintf(stderr, "cannot load %s: %s\n", subject.heading.c_str(), host->LastError().c_str());
    std::exit(1);
  }
  return host;
}

std::unique_ptr<harness::VstHost> Started(const Subject& subject) {
  std::unique_ptr<harness::VstHost> host = Loaded(subject);
  host->Start(kRate, kBlock);
  return host;
}

// Why the library at `path` cannot be measured, or nothing when it loads and plays a block.
std::string WhyAbsent(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return "not found at " + path;
  harness::VstHost host;
  if (!host.Load(path)) return host.LastError();
  host.Start(kRate, kBlock);
  if (!host.ProcessFloat(kBlock)) return host.LastError();
  return {};
}

// The middle of the first run of values 0..1 for which `holds` is true.
float MiddleOfRun(const std::function<bool(float)>& holds, const char* what) {
  constexpr int kSteps = 400;
  int first = -1;
  int last = -1;
  for (int step = 0; step <= kSteps; ++step) {
    if (holds(static_cast<float>(step) / kSteps)) {
      if (first < 0) first = step;
      last = step;
    } else if (first >= 0) {
      break;
    }
  }
  if (first < 0) {
    std::fprintf(stderr, "no value gives %s\n", what);
    std::exit(1);
  }
  return static_cast<float>(first + last) / (2.0f * kSteps);
}

// The value of parameter `index` that the plug-in shows as `text`; the parameter is left as it was.
float ValueShowing(harness::VstHost& host, int index, const std::string& text) {
  const float kept = host.GetParameter(index);
  const float value = MiddleOfRun(
      [&](float v) {
        host.SetParameter(index, v);
        return host.ParamDisplay(index).text == text;
      },
      text.c_str());
  host.SetParameter(index, kept);
  return value;
}

// The host shows a waveform by its value alone: the value at the middle of the named waveform's
// run, n / 40, from the instrument's own name table.
float WaveformValue(const char* name) { return static_cast<float>(WaveformIndexFromName(name) / 40.0); }

enum class Patch { kMatched, kHeavy };

// Built from the start-up program through the host's parameter calls. Matched: two saw
// oscillators, one copy each, their filter pairs as the program has them, no sub, effects
// bypassed. Heavy: three saw oscillators of two unison copies each, both filters of each pair
// sounding (balance mid), the sub on and every effect on. Either holds its notes at full level:
// the start-up program is a drum whose notes die away.
void BuildPatch(harness::VstHost& host, Patch patch) {
  const bool heavy = patch == Patch::kHeavy;
  const int firstSwitch = P::OscillatorParameter(0, Row::kOnOff);
  const float on = ValueShowing(host, firstSwitch, "1");
  const float off = ValueShowing(host, firstSwitch, "0");
  const float saw = WaveformValue("Sawtooth");
  for (int osc = 0; osc < P::kOscillatorCount; ++osc) {
    const bool sounding = osc < 2 || heavy;
    host.SetParameter(P::OscillatorParameter(osc, Row::kOnOff), sounding ? on : off);
    if (!sounding) continue;
    host.SetParameter(P::OscillatorParameter(osc, Row::kWaveform), saw);
    if (heavy) host.SetParameter(P::OscillatorParameter(osc, Row::kFilterBalance), 0.5f);
  }
  // Its lowest value plays one copy of each oscillator, its highest two.
  host.SetParameter(P::kUnisonVoices, heavy ? 1.0f : 0.0f);
  host.SetParameter(P::kVolumeEnvelopeSustain, 1.0f);
  if (heavy) {
    harness::SwitchAllEffectsOn(host);  // the sub included
  } else {
    host.SetParameter(P::kSubOscAmount, ValueShowing(host, P::kSubOscAmount, "0.000"));
    host.SetParameter(P::kBypassAllEffects, ValueShowing(host, P::kBypassAllEffects, "1"));
  }
}

double RealTimeMultiple(harness::VstHost& host, int blocks) {
  const double start = CpuSeconds();
  for (int b = 0; b < blocks; ++b) host.ProcessFloat(kBlock);
  return blocks * kBlock / kRate / (CpuSeconds() - start);
}

// An instrument holding notes: ours play `patch`, the peers their default patch.
struct Holder {
  const Subject* subject;
  Patch patch;
  int voices;
};

// Seconds of audio per CPU second of each holder's notes, held from the first block and measured
// once they hold. Every holder holds its notes at once and they are measured in turn, a second of
// audio each (four for one voice), in many rounds, keeping each one's best: the shared machine's
// other work lands in some rounds, and the instruments share its mood.
std::vector<double> HeldRealTimes(const std::vector<Holder>& holders) {
  std::vector<std::unique_ptr<harness::VstHost>> hosts;
  for (const Holder& holder : holders) {
    hosts.push_back(Started(*holder.subject));
    harness::VstHost& host = *hosts.back();
    if (holder.subject->ours) BuildPatch(host, holder.patch);
    for (int k = 0; k < holder.voices; ++k)
      host.Schedule(harness::ScheduledEvent{0, 0x90, static_cast<std::uint8_t>(kChordLowestKey + k), kChordVelocity});
    for (int b = 0; b < BlocksFor(kHoldSeconds); ++b) host.ProcessFloat(kBlock);
  }
  constexpr int kRounds = 12;
  std::vector<double> best(holders.size(), 0.0);
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t h = 0; h < holders.size(); ++h)
      best[h] = std::max(best[h], RealTimeMultiple(*hosts[h], BlocksFor(holders[h].voices > 1 ? 1.0 : 4.0)));
  }
  // Silence would be measured as speed: a holder whose last block is silent gets no figure (NaN).
  for (std::size_t h = 0; h < holders.size(); ++h) {
    float peak = 0.0f;
    for (const int channel : {0, 1})
      for (const float x : hosts[h]->FloatOutput(channel)) peak = std::max(peak, std::fabs(x));
    if (!(peak > 1e-6f)) best[h] = std::nan("");
  }
  return best;
}

// CPU seconds of the process calls that play `pattern` for `seconds` on a fresh instance, on the
// program of that number (this instrument) or the default patch (program < 0).
double PatternCpuSeconds(const Subject& subject, int program, const harness::EventList& pattern, double seconds) {
  std::unique_ptr<harness::VstHost> host = Started(subject);
  if (program >= 0) host->SetProgram(program);
  host->Schedule(pattern);
  const int blocks = BlocksFor(seconds);
  const double start = CpuSeconds();
  for (int b = 0; b < blocks; ++b) host->ProcessFloat(kBlock);
  return CpuSeconds() - start;
}

struct Instance {
  double firstMs = 0.0;
  double laterMs = 0.0;
  double megabytes = 0.0;
  double idlePercent = 0.0;
};

Instance MeasureInstance(const Subject& subject) {
  Instance figures;
  // Construction first: nothing of that library is loaded yet in this process.
  double start = WallSeconds();
  std::unique_ptr<harness::VstHost> first = Loaded(subject);
  figures.firstMs = 1e3 * (WallSeconds() - start);
  constexpr int kLater = 8;
  std::vector<std::unique_ptr<harness::VstHost>> later;
  const std::size_t heapBefore = HeapBytes();
  start = WallSeconds();
  for (int i = 0; i < kLater; ++i) later.push_back(Loaded(subject));
  figures.laterMs = 1e3 * (WallSeconds() - start) / kLater;
  // Opened and started, as a host keeps an instance on a track.
  for (auto& host : later) host->Start(kRate, kBlock);
  figures.megabytes = static_cast<double>(HeapBytes() - heapBefore) / kLater / (1024.0 * 1024.0);
  later.clear();

  first->Start(kRate, kBlock);
  for (int b = 0; b < 400; ++b) first->ProcessFloat(kBlock);  // the start-up program at rest
  double best = 0.0;
  for (int run = 0; run < 5; ++run) best = std::max(best, RealTimeMultiple(*first, 400));
  figures.idlePercent = 100.0 / best;
  return figures;
}

struct Goal {
  enum Kind { kNone, kAtLeast, kAtMost } kind = kNone;
  double bound = 0.0;
  bool ofRatio = false;  // a bound on this instrument's figure over amsynth's, not on the figure
};
constexpr Goal AtLeastAmsynth(double times) { return {Goal::kAtLeast, times, true}; }
constexpr Goal AtMostAmsynth(double times) { return {Goal::kAtMost, times, true}; }

struct TableRow {
  std::string what;  // a row without cells heads the rows below it
  std::vector<Cell> cells;
  Goal goal;
  int decimals = 2;
};

class Table {
 public:
  Table(std::vector<Subject> subjects, int amsynth) : subjects_(std::move(subjects)), amsynth_(amsynth) {}

  void Heading(std::string what) { rows_.push_back({std::move(what), {}, {}, 0}); }
  TableRow& Add(std::string what, Goal goal = {}, int decimals = 2) {
    rows_.push_back({std::move(what), std::vector<Cell>(subjects_.size()), goal, decimals});
    return rows_.back();
  }

  void Print() const {
    std::printf("  %-46s", "");
    for (const Subject& s : subjects_) std::printf(" %11s", s.heading.c_str());
    std::printf(" %10s  %s\n", "/ amsynth", "goal");
    for (const TableRow& row : rows_) PrintRow(row);
  }

 private:
  void PrintRow(const TableRow& row) const {
    if (row.cells.empty()) {
      std::printf(" %s\n", row.what.c_str());
      return;
    }
    std::printf("  %-46s", row.what.c_str());
    for (const Cell& cell : row.cells) PrintCell(cell, row.decimals, 11);
    const Cell ratio = row.cells[0] && row.cells[amsynth_] && *row.cells[amsynth_] > 0.0
                           ? Cell(*row.cells[0] / *row.cells[amsynth_])
                           : Cell();
    PrintCell(ratio, 2, 10);
    std::printf("  %s\n", GoalText(row.goal, row.cells[0], ratio).c_str());
  }

  static void PrintCell(const Cell& cell, int decimals, int width) {
    if (cell) {
      std::printf(" %*.*f", width, decimals, *cell);
    } else {
      std::printf(" %*s", width, "-");
    }
  }

  static std::string GoalText(const Goal& goal, const Cell& value, const Cell& ratio) {
    if (goal.kind == Goal::kNone) return "";
    char bound[64];
    std::snprintf(bound, sizeof bound, "%s %g%s", goal.kind == Goal::kAtLeast ? "at least" : "at most", goal.bound,
                  goal.ofRatio ? " x amsynth" : "");
    const Cell& measured = goal.ofRatio ? ratio : value;
    if (!measured) return std::string(bound) + ": not measured";
    const bool met = goal.kind == Goal::kAtLeast ? *measured >= goal.bound : *measured <= goal.bound;
    return std::string(bound) + (met ? ": goal met" : ": goal not met");
  }

  std::vector<Subject> subjects_;
  int amsynth_;
  std::deque<TableRow> rows_;  // rows handed out stay where they are
};

std::string Quoted(int program, const std::string& name) {
  return std::to_string(program) + " \"" + name + "\"";
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// What one run measures and prints.
struct Run {
  std::vector<Subject> subjects;  // this build first, then an older one if named, then the peers
  std::size_t amsynth = 0;
  Table table;
  std::vector<std::string> notes;  // printed below the table

  Run(std::vector<Subject> all, std::size_t amsynthColumn)
      : subjects(std::move(all)), amsynth(amsynthColumn), table(subjects, static_cast<int>(amsynthColumn)) {}
  bool Present(std::size_t s) const { return subjects[s].absent.empty(); }
};

// Ours play both patches, the peers their default patch once for both rows, all measured
// together. A peer is given half the chord as well: a patch that sounds fewer notes than it is
// given costs no more for the rest, and then its chord is not one of 64 voices.
void AddHeldRows(Run& run) {
  run.table.Heading("held notes (from key 24, velocity 100, after 8 s), x real time; the peers play their default patch:");
  TableRow& matched64 = run.table.Add("64 voices, matched patch", AtLeastAmsynth(1.5));
  TableRow& heavy64 = run.table.Add("64 voices, heavy patch", AtLeastAmsynth(1.0));
  TableRow& matched1 = run.table.Add("1 voice, matched patch");
  TableRow& heavy1 = run.table.Add("1 voice, heavy patch", {Goal::kAtLeast, 200.0});
  for (const int voices : {kChordVoices, 1}) {
    TableRow& matched = voices > 1 ? matched64 : matched1;
    TableRow& heavy = voices > 1 ? heavy64 : heavy1;
    std::vector<Holder> holders;
    for (const Subject& subject : run.subjects) {
      if (!subject.absent.empty()) continue;
      holders.push_back({&subject, Patch::kMatched, voices});
      if (subject.ours) holders.push_back({&subject, Patch::kHeavy, voices});
      if (!subject.ours && voices > 1) holders.push_back({&subject, Patch::kMatched, voices / 2});
    }
    const std::vector<double> multiples = HeldRealTimes(holders);
    std::vector<Cell> halfChord(run.subjects.size());
    for (std::size_t h = 0; h < holders.size(); ++h) {
      const Holder& holder = holders[h];
      const auto s = static_cast<std::size_t>(holder.subject - run.subjects.data());
      if (std::isnan(multiples[h])) {
        run.notes.push_back(holder.subject->heading + "'s " + std::to_string(holder.voices) +
                            " held notes were silent after " + std::to_string(static_cast<int>(kHoldSeconds)) +
                            " s: not measured.");
      } else if (holder.voices != voices) {
        halfChord[s] = multiples[h];
      } else if (holder.subject->ours) {
        (holder.patch == Patch::kHeavy ? heavy : matched).cells[s] = multiples[h];
      } else {
        matched.cells[s] = heavy.cells[s] = multiples[h];
      }
    }
    for (std::size_t s = 0; s < run.subjects.size(); ++s) {
      if (!halfChord[s] || !matched.cells[s] || *halfChord[s] / *matched.cells[s] >= 1.4) continue;
      char note[240];
      std::snprintf(note, sizeof note,
                    "%s's default patch plays %d held notes at the cost of %d (%.1fx / %.1fx real time): "
                    "it sounds fewer than %d, so its 64-voice cells are empty.",
                    run.subjects[s].heading.c_str(), voices, voices / 2, *matched.cells[s], *halfChord[s], voices);
      run.notes.push_back(note);
      matched.cells[s].reset();
      heavy.cells[s].reset();
    }
  }
}

// The whole pattern on program 0 and the named programs of `ours`, the peers beside each.
void AddPatternRows(Run& run, harness::VstHost& ours) {
  const harness::EventList pattern = bench::BusyPattern(kPatternSeconds, kRate);
  const auto noteOns = std::count_if(pattern.begin(), pattern.end(), [](const auto& e) { return e.status == 0x90; });
  char heading[160];
  std::snprintf(heading, sizeof heading,
                "%.0f s pattern (%d notes, one every %.0f ms, about 8 at once), CPU seconds of the process calls:",
                kPatternSeconds, static_cast<int>(noteOns), 1e3 * bench::kBusyOnsetSeconds);
  run.table.Heading(heading);
  std::vector<int> programs = {0};
  for (const char* name : kPatternPrograms) {
    const int program = ours.ProgramNamed(name);
    if (program >= 0) {
      programs.push_back(program);
    } else {
      run.notes.push_back(std::string("no program is named \"") + name + "\".");
    }
  }
  for (const int program : programs) {
    TableRow& row = run.table.Add("program " + Quoted(program, ours.ProgramNameIndexed(program).text), AtMostAmsynth(2.0));
    // Twice, the instruments in turn, keeping each one's smaller.
    for (int round = 0; round < 2; ++round) {
      for (std::size_t s = 0; s < run.subjects.size(); ++s) {
        if (!run.Present(s)) continue;
        const double seconds =
            PatternCpuSeconds(run.subjects[s], run.subjects[s].ours ? program : -1, pattern, kPatternSeconds);
        row.cells[s] = std::min(row.cells[s].value_or(seconds), seconds);
      }
    }
  }
}

// The pattern's opening on every program of `ours`: the median, the heaviest and how many are
// slower than twice amsynth.
void AddBankRows(Run& run, harness::VstHost& ours) {
  char heading[160];
  std::snprintf(heading, sizeof heading, "the first %.0f s of the pattern on every program, CPU seconds:", kBankSeconds);
  run.table.Heading(heading);
  const harness::EventList opening = bench::BusyPattern(kBankSeconds, kRate);
  const int programs = ours.NumPrograms();
  const std::vector<Subject>& subjects = run.subjects;
  // The peers play it every few programs along the way; their median stands for them.
  std::vector<std::vector<double>> bank(subjects.size());
  std::vector<std::vector<double>> peerRuns(subjects.size());
  for (int p = 0; p < programs; ++p) {
    for (std::size_t s = 0; s < subjects.size(); ++s) {
      if (subjects[s].ours) {
        bank[s].push_back(PatternCpuSeconds(subjects[s], p, opening, kBankSeconds));
      } else if (run.Present(s) && p % kPeerRunEvery == 0) {
        peerRuns[s].push_back(PatternCpuSeconds(subjects[s], -1, opening, kBankSeconds));
      }
    }
  }
  std::vector<int> order(static_cast<std::size_t>(programs));
  std::iota(order.begin(), order.end(), 0);
  const auto heavierFirst = [&](int a, int b) { return bank[0][a] > bank[0][b]; };
  std::sort(order.begin(), order.end(), heavierFirst);
  // The heaviest are measured twice more, keeping the smallest: one slow run should not rank them.
  const int remeasured = std::min(kRemeasured, programs);
  for (int i = 0; i < 2 * remeasured; ++i) {
    const int program = order[i % remeasured];
    for (std::size_t s = 0; s < subjects.size(); ++s) {
      if (!subjects[s].ours) continue;
      double& seconds = bank[s][program];
      seconds = std::min(seconds, PatternCpuSeconds(subjects[s], program, opening, kBankSeconds));
    }
  }
  std::sort(order.begin(), order.end(), heavierFirst);

  std::vector<Cell> peerOpening(subjects.size());
  for (std::size_t s = 0; s < subjects.size(); ++s) {
    if (!peerRuns[s].empty()) peerOpening[s] = Median(peerRuns[s]);
  }
  TableRow& middle = run.table.Add("median of " + std::to_string(programs) + " programs", AtMostAmsynth(1.0));
  for (int i = 0; i < std::min(kHeaviestShown, programs); ++i) {
    TableRow& row = run.table.Add("heaviest " + Quoted(order[i], ours.ProgramNameIndexed(order[i]).text),
                                  AtMostAmsynth(2.0));
    for (std::size_t s = 0; s < subjects.size(); ++s)
      row.cells[s] = subjects[s].ours ? Cell(bank[s][order[i]]) : peerOpening[s];
  }
  TableRow& over = run.table.Add("programs slower than twice amsynth", {Goal::kAtMost, 0.0}, 0);
  for (std::size_t s = 0; s < subjects.size(); ++s) {
    if (!subjects[s].ours) {
      middle.cells[s] = peerOpening[s];
      continue;
    }
    middle.cells[s] = Median(bank[s]);
    if (const Cell amsynth = peerOpening[run.amsynth]) {
      over.cells[s] = static_cast<double>(
          std::count_if(bank[s].begin(), bank[s].end(), [&](double seconds) { return seconds > 2.0 * *amsynth; }));
      // Which they are, heaviest first, with their multiple of amsynth: what to profile next.
      std::string slow;
      for (const int program : order) {
        if (!(bank[s][program] > 2.0 * *amsynth)) continue;
        char item[32];
        std::snprintf(item, sizeof item, "%s%d (%.1fx)", slow.empty() ? "" : ", ", program,
                      bank[s][program] / *amsynth);
        slow += item;
      }
      if (!slow.empty()) run.notes.push_back(subjects[s].heading + ": slower than twice amsynth: " + slow + ".");
    }
  }
}

void AddInstanceRows(Run& run, const std::vector<std::optional<Instance>>& instances) {
  run.table.Heading("instances of this instrument:");
  const auto add = [&](const char* what, double Instance::*figure) {
    TableRow& row = run.table.Add(what);
    for (std::size_t s = 0; s < instances.size(); ++s) {
      if (instances[s]) row.cells[s] = (*instances[s]).*figure;
    }
  };
  add("idle (no note, tails died away), % of a core", &Instance::idlePercent);
  add("first instance in the process, ms", &Instance::firstMs);
  add("every later instance, ms", &Instance::laterMs);
  add("memory of one more instance, MB", &Instance::megabytes);
}

}  // namespace

void PrintInstrumentFigures(const FigurePeers& peers) {
  std::vector<Subject> subjects;
  subjects.push_back({"this", KV_PLUGIN_PATH, true, {}});
  const char* beforePath = std::getenv("KV_BENCH_BEFORE_PLUGIN");
  if (beforePath != nullptr && *beforePath != '\0') subjects.push_back({"before", beforePath, true, {}});
  const std::size_t amsynth = subjects.size();
  subjects.push_back({"amsynth", peers.amsynthPath, false, WhyAbsent(peers.amsynthPath)});
  subjects.push_back({"ZynAddSubFX", peers.zynPath, false, WhyAbsent(peers.zynPath)});
  Run run(std::move(subjects), amsynth);

  // Instances first, while no library of ours is loaded in this process.
  std::vector<std::optional<Instance>> instances(run.subjects.size());
  for (std::size_t s = 0; s < run.subjects.size(); ++s) {
    if (run.subjects[s].ours) instances[s] = MeasureInstance(run.subjects[s]);
  }
  AddHeldRows(run);
  {
    std::unique_ptr<harness::VstHost> ours = Loaded(run.subjects[0]);  // names and counts the programs
    AddPatternRows(run, *ours);
    AddBankRows(run, *ours);
  }
  AddInstanceRows(run, instances);

  std::printf("Instrument figures: one core (the thread's CPU clock), %.1f kHz, %d-frame float blocks\n",
              kRate / 1e3, kBlock);
  bool peerMissing = false;
  for (std::size_t s = 0; s < run.subjects.size(); ++s) {
    const Subject& subject = run.subjects[s];
    std::printf("  %-11s %s%s\n", subject.heading.c_str(), run.Present(s) ? "" : "not measured: ",
                run.Present(s) ? subject.path.c_str() : subject.absent.c_str());
    peerMissing = peerMissing || !run.Present(s);
  }
  run.table.Print();
  for (const std::string& note : run.notes) std::printf("  note: %s\n", note.c_str());
  if (peerMissing)
    std::printf("  note: scripts/install-peers.sh installs the peers (or name them: --amsynth PATH --zyn PATH).\n");
  std::fflush(stdout);
}
