// Fuzz target of MIDI intake, through effProcessEvents and the process calls: the input is a
// little program of events (any status, data and deltaFrames, other event types too), event
// list deliveries, blocks of any length in both precisions, block-size changes and parameter
// changes. Every sample must stay finite and within the clip.
#include <climits>
#include <cmath>

#include "base/ParameterIds.h"
#include "fuzz/FuzzDriver.h"
#include "harness/VstHost.h"

namespace {

// Bound on the absolute value of every output sample, checked in Block.
constexpr double kClip = 3.1622777;
// Caps the events collected before one delivery; further event ops are dropped until a deliver op
// empties the list.
constexpr std::size_t kMaxEvents = 4096;

// Created once and kept for the whole process, so plug-in state, the 120 bpm tempo at 48 kHz and
// any block size set by op 6 carry over from one input to the next.
harness::VstHost& Host() {
  static harness::VstHost* host = [] {
    auto* h = new harness::VstHost;
    if (!h->Load(KV_PLUGIN_PATH)) FuzzFinding(h->LastError().c_str());
    h->SetTempo(120.0);
    h->Start(48000.0, 256);
    return h;
  }();
  return *host;
}

// Walks the input bytes; past the end Next yields 0, so an op cut short by the end of the input
// still completes with zero operands.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
  bool More() const { return m_At < m_Size; }
  std::uint8_t Next() { return m_At < m_Size ? m_Data[m_At++] : 0; }
  // Assembles four bytes little-endian: 01 00 00 80 gives 0x80000001.
  std::uint32_t Next32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Next()) << (8 * i);
    return v;
  }

 private:
  const std::uint8_t* m_Data;
  std::size_t m_Size;
  std::size_t m_At = 0;
};

void Deliver(harness::VstHost& host, std::vector<vst::VstMidiEvent>& events) {
  // Lays out an event list by hand: numEvents goes in the first word and the event pointers from
  // the third word on, with room for at least events.size() of them. The pointers aim into events,
  // so they are good only during the dispatch, after which the list is emptied.
  std::vector<vst::VstIntPtr> storage(4 + events.size());
  auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
  list->numEvents = static_cast<vst::VstInt32>(events.size());
  auto** slots = reinterpret_cast<vst::VstEvent**>(storage.data() + 2);
  for (std::size_t i = 0; i < events.size(); ++i) slots[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
  host.Dispatch(vst::effProcessEvents, 0, 0, list);
  events.clear();
}

void Block(harness::VstHost& host, int frames, bool doubles) {
  const bool ok = doubles ? host.ProcessDouble(frames) : host.ProcessFloat(frames);
  if (!ok) FuzzFinding("a block failed");
  for (int c = 0; c < 2; ++c) {
    if (doubles) {
      for (double x : host.DoubleOutput(c).first(static_cast<std::size_t>(frames)))
        if (!std::isfinite(x) || std::fabs(x) > kClip) FuzzFinding("a sample is not finite or past the clip");
    } else {
      for (float x : host.FloatOutput(c).first(static_cast<std::size_t>(frames)))
        if (!std::isfinite(x) || std::fabs(x) > kClip) FuzzFinding("a sample is not finite or past the clip");
    }
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  // op 0: event (status, data1, data2, delta choice), op 4: deliver, op 5: block (frames,
  // precision), op 6: block size, op 7: parameter.
  return {
      {0, 0x90, 60, 100, 0, 0, 0x90, 64, 90, 2, 4, 5, 255, 0, 5, 255, 1, 0, 0x80, 60, 0, 0, 4, 5, 100, 0},
      {0, 0x90, 36, 127, 4, 0, 0xE0, 0, 127, 1, 0, 0xB0, 7, 10, 3, 4, 5, 200, 1, 6, 3, 5, 50, 0},
      {6, 0, 0, 0x90, 40, 80, 5, 4, 5, 1, 0, 7, 13, 200, 0, 0x80, 40, 0, 6, 4, 5, 1, 1},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  harness::VstHost& host = Host();
  Reader in(data, size);
  std::vector<vst::VstMidiEvent> events;
  static constexpr int kBlockSizes[] = {1, 7, 64, 256, 1000, 4096};
  while (in.More()) {
    // Ops 0 to 3 all add an event, so half of the possible op bytes are events.
    switch (in.Next() % 8) {
      case 0: case 1: case 2: case 3: {
        vst::VstMidiEvent e{};
        e.type = in.Next() % 16 == 0 ? vst::kVstMidiType + 5 : vst::kVstMidiType;  // now and then not MIDI
        e.byteSize = sizeof e;
        e.midiData[0] = static_cast<char>(in.Next());
        e.midiData[1] = static_cast<char>(in.Next());
        e.midiData[2] = static_cast<char>(in.Next());
        // The choices sit at the block edges and the int extremes; choice 7 reads a free 32-bit
        // value instead.
        const int deltas[] = {0, 1, host.BlockSize() - 1, host.BlockSize(), INT_MAX, -1, INT_MIN, 0};
        const int choice = in.Next() % 8;
        e.deltaFrames = choice == 7 ? static_cast<vst::VstInt32>(in.Next32()) : deltas[choice];
        if (events.size() < kMaxEvents) events.push_back(e);
        break;
      }
      case 4:
        Deliver(host, events);
        break;
      case 5: {
        // Maps a byte to 1..block size: byte 0 gives 1 frame; at block size 256, byte 255 gives
        // 256; at 4096 it gives 1 + 4080 = 4081.
        const int frames = 1 + in.Next() * host.BlockSize() / 256;
        Block(host, std::min(frames, host.BlockSize()), in.Next() & 1);
        break;
      }
      case 6:
        host.SetBlockSize(kBlockSizes[in.Next() % std::size(kBlockSizes)]);
        break;
      default:
        // Dividing the value byte by 255 covers 0.0 to 1.0 inclusive; for example, 200 gives about
        // 0.784.
        host.SetParameter(in.Next() % ParameterIndex::kCount, in.Next() / 255.0f);
        break;
    }
  }
  // Flushes events left undelivered and runs one full float block, so every input ends with the
  // plug-in processing what it was given.
  Deliver(host, events);
  Block(host, host.BlockSize(), false);
  return 0;
}
