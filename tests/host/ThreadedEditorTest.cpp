// The editor on its own thread while a host thread and the audio thread change everything it
// shows. The host thread automates, changes, renames and loads programs (valid and mutated
// chunks), the audio thread plays notes against a changing host tempo, and the editor thread
// idles, switches pages, paints every control, opens the menus and draws with the mouse. Every
// name a host or a menu gets is one that was set, never a mix of two, and every sample stays
// finite. scripts/tsan.sh runs it under ThreadSanitizer with more rounds (KV_THREAD_ROUNDS),
// where any data race fails it.
//
// The instance is made here through the entry a host calls, so that the test reaches the
// editor's controls and paints them headless, as a host's idle calls do with a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/KromVelto.h"
#include "core/VstPluginMain.h"
#include "editor/controls/IQhCurve2.h"
#include "editor/controls/IQhPresetMenu.h"
#include "editor/controls/IQhPresetSwitch.h"
#include "editor/controls/IQhSelectorMenu.h"
#include "editor/controls/IQhTabButton.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/vst/VstAbi.h"

using namespace vst;

namespace {

constexpr int kBlock = 128;
constexpr int kDefaultRounds = 3;
constexpr int kTempoBlocks = 16;  // blocks between host tempo changes

int Rounds() {
  const char* text = std::getenv("KV_THREAD_ROUNDS");
  const int rounds = text ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : kDefaultRounds;
}

// The host's side: the tempo moves now and then, so tempo-synced rates change on the audio
// thread. Each thread that asks gets its own time record.
VstIntPtr VST_CALL AnswerPlugin(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterWantMidi:
      return 1;
    case audioMasterGetTime: {
      thread_local VstTimeInfo info{};
      thread_local int asked = 0;
      info.sampleRate = 44100.0;
      info.tempo = (asked++ / kTempoBlocks) % 2 ? 140.0 : 120.0;
      info.flags = kVstTempoValid;
      return reinterpret_cast<VstIntPtr>(&info);
    }
    default:
      return 0;
  }
}

// A small generator per thread, so each thread's work is the same from run to run.
struct Draw {
  std::uint32_t state;
  std::uint32_t operator()(std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  }
};

// The names the host gives: each of one letter repeated, of a length of its own, so that a name
// made of two of them shows.
std::string HostName(int round) {
  return "Host " + std::string(static_cast<std::size_t>(4 + round % 9), static_cast<char>('A' + round % 26));
}

// Names that were set at some time: the programs' names before the threads start and every name
// the host gives. A reader may see any one of them, cut to what its buffer holds.
class KnownNames {
 public:
  void Add(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Names.insert(name);
  }
  bool Has(const std::string& text, std::size_t cut) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const std::string& name : m_Names)
      if (name.substr(0, cut) == text) return true;
    return false;
  }

 private:
  mutable std::mutex m_Mutex;
  std::set<std::string> m_Names;
};

// A point of a control's rectangle where a press reaches that control, or none.
bool PressPoint(IGraphics& g, int index, int* x, int* y) {
  const IntRect r = g.GetControl(index)->GetTargetRect();
  for (int py = r.Top; py < r.Bottom; ++py)
    for (int px = r.Left; px < r.Right; ++px)
      if (g.ControlIndexAt(px, py) == index) {
        *x = px;
        *y = py;
        return true;
      }
  return false;
}

struct Target {
  int x, y;
};

// What the editor thread presses on the synth page: every selector menu and the preset menu
// (their popups), one knob (an edit through the framework), the curve editor (a stroke) and a
// preset switch (a program change).
struct SynthTargets {
  std::vector<Target> menus;
  Target knob{-1, -1};
  Target curve{-1, -1};
  Target presetSwitch{-1, -1};
  IQhPresetMenu* presetMenu = nullptr;
  Target presetMenuPoint{-1, -1};
};

SynthTargets FindTargets(KromVelto& plug) {
  IGraphics& g = *plug.Graphics();
  SynthTargets t;
  for (int index : plug.EditorSide().SynthPageControls) {
    IControl* c = g.GetControl(index);
    auto* preset = dynamic_cast<IQhPresetMenu*>(c);
    const bool menu = preset || dynamic_cast<IQhSelectorMenu*>(c);
    const bool knob = t.knob.x < 0 && dynamic_cast<IKnobMultiControl*>(c);
    const bool presetSwitch = t.presetSwitch.x < 0 && dynamic_cast<IQhPresetSwitch*>(c);
    Target p{-1, -1};
    if (!(menu || knob || presetSwitch || c == plug.EditorSide().CurveEditorView) || !PressPoint(g, index, &p.x, &p.y))
      continue;
    if (menu) t.menus.push_back(p);
    if (preset) {
      t.presetMenu = preset;
      t.presetMenuPoint = p;
    }
    if (knob) t.knob = p;
    if (presetSwitch) t.presetSwitch = p;
    if (c == plug.EditorSide().CurveEditorView) t.curve = p;
  }
  return t;
}

void Press(IGraphics& g, int x, int y) {
  MouseState left;
  left.Left = true;
  g.OnMouseDown(x, y, left);
  g.OnMouseUp(x, y, MouseState{});
}

void Press(IGraphics& g, const IControl& c) {
  const IntRect r = c.GetTargetRect();
  Press(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

}  // namespace

TEST(ThreadedEditorTest, EditorPaintsAndOpensMenusWhileTheHostAndTheAudioThreadChangeTheSound) {
  AEffect* effect = InstrumentMain(&AnswerPlugin);
  ASSERT_NE(effect, nullptr);
  auto* plug = static_cast<KromVelto*>(IPlugVST::FromAEffect(effect));
  ASSERT_NE(plug, nullptr);
  IGraphicsWin& g = *plug->Graphics();
  const auto dispatch = [effect](VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                                 float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  };
  dispatch(effOpen);
  dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  dispatch(effSetBlockSize, 0, kBlock);
  dispatch(effMainsChanged, 0, 1);

  const SynthTargets targets = FindTargets(*plug);
  ASSERT_NE(targets.presetMenu, nullptr);
  ASSERT_GE(targets.menus.size(), 10u);
  ASSERT_GE(targets.knob.x, 0);
  ASSERT_GE(targets.curve.x, 0);
  ASSERT_GE(targets.presetSwitch.x, 0);

  KnownNames names;
  for (int p = 0; p < effect->numPrograms; ++p) names.Add(plug->GetPreset(p)->Name());
  const int rounds = Rounds();

  std::atomic<bool> hostDone{false};
  std::atomic<bool> editorDone{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> audioEnded{false};
  std::atomic<bool> badSample{false};
  std::atomic<bool> tornFace{false};
  // Each round of the host and of the editor starts only after the audio thread has processed
  // another block, so the three overlap however the machine schedules them. The threads agree
  // through relaxed atomics only: they must not order the plug-in's accesses for
  // ThreadSanitizer, which would then miss the races it is here to find.
  constexpr auto relaxed = std::memory_order_relaxed;
  const auto waitForBlock = [&](int* seen) {
    while (blocks.load(relaxed) <= *seen && !audioEnded.load(relaxed)) std::this_thread::yield();
    *seen = blocks.load(relaxed);
  };

  // The audio thread: a note every few blocks, every sample checked, until both others are done.
  std::thread audio([&] {
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[] = {left.data(), right.data()};
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof midi;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&midi);
    int note = 36;
    for (int block = 0; !(hostDone.load(relaxed) && editorDone.load(relaxed)); ++block) {
      if (block % 4 == 0) {
        const bool on = block % 8 == 0;
        midi.midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
        midi.midiData[1] = static_cast<char>(note);
        midi.midiData[2] = static_cast<char>(on ? 100 : 0);
        midi.deltaFrames = block % kBlock;
        dispatch(effProcessEvents, 0, 0, &events);
        if (!on) note = note >= 72 ? 36 : note + 7;
      }
      effect->processReplacing(effect, nullptr, outputs, kBlock);
      for (const std::vector<float>* channel : {&left, &right})
        for (float x : *channel)
          if (!std::isfinite(x) || std::fabs(x) > KromVelto::kClipLevel) badSample.store(true, relaxed);
      blocks.fetch_add(1, relaxed);
    }
    audioEnded.store(true, relaxed);
  });

  // The editor thread: a knob turned, a curve drawn and now and then a program switched (each
  // takes the plug-in lock), the host's idle call, every page painted whole, and then, without
  // the lock, the synth page's faces and its menus opened and painted over it; again until the
  // host is done.
  std::thread editor([&] {
    int seen = 0;
    MouseState left;
    left.Left = true;
    const auto presetFace = [&] {
      targets.presetMenu->MarkChanged(false);
      g.Redraw();
      // "NN: name", cut to what the face shows.
      const std::string face = targets.presetMenu->Face();
      const std::size_t name = face.find(": ");
      if (name == std::string::npos ||
          !names.Has(face.substr(name + 2), IQhPresetMenu::kFaceLength - std::min(face.size(), name + 2)))
        tornFace.store(true, relaxed);
    };
    for (int round = 0; round < rounds || !hostDone.load(relaxed); ++round) {
      waitForBlock(&seen);
      g.OnMouseDown(targets.knob.x, targets.knob.y, left);
      g.OnMouseDrag(targets.knob.x, targets.knob.y - 4 - round % 20, left);
      g.OnMouseUp(targets.knob.x, targets.knob.y, MouseState{});
      g.OnMouseDown(targets.curve.x, targets.curve.y, left);
      for (int step = 1; step <= 8; ++step)
        g.OnMouseDrag(targets.curve.x + 3 * step, targets.curve.y + (round + step) % 30, left);
      g.OnMouseUp(targets.curve.x + 24, targets.curve.y, MouseState{});
      if (round % 4 == 3) Press(g, targets.presetSwitch.x, targets.presetSwitch.y);
      dispatch(effEditIdle);
      for (IQhTabButton* page : {plug->EditorSide().ScopeTabButton, plug->EditorSide().AboutTabButton, plug->EditorSide().SynthTabButton}) {
        Press(g, *page);
        g.Redraw();
      }
      for (const Target& menu : targets.menus) {
        presetFace();
        Press(g, menu.x, menu.y);
        g.Redraw();
        g.Drawn().CancelAll();
      }
      presetFace();
      // The preset list opened again and again, its face repainted as the window asks between:
      // names read while the host renames and loads, with nothing in between that would order
      // the two for ThreadSanitizer (a redraw takes the controls' redraw marks, which a host
      // thread sets).
      for (int again = 0; again < 8; ++again) {
        g.PaintArea(targets.presetMenu->GetRect());
        Press(g, targets.presetMenuPoint.x, targets.presetMenuPoint.y);
        g.Drawn().CancelAll();
      }
    }
    editorDone.store(true, relaxed);
  });

  // The host thread: automation, program changes, renames and chunk loads, as a session does.
  Draw draw{12345};
  int seen = 0;
  const auto rename = [&](int n) {
    const std::string name = HostName(n);
    names.Add(name);
    dispatch(effSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
  };
  for (int round = 0; round < rounds; ++round) {
    waitForBlock(&seen);
    for (int i = 0; i < 12; ++i) {
      rename(round + i);
      const int index = static_cast<int>(draw(KromVelto::kParameterCount));
      effect->setParameter(effect, index, static_cast<float>(draw(1001)) / 1000.0f);
      effect->getParameter(effect, index);
      char display[64] = {};
      dispatch(effGetParamDisplay, index, 0, display);
    }
    rename(round);
    dispatch(effSetProgram, 0, static_cast<VstIntPtr>(draw(KromVelto::kProgramCount)));
    rename(round + 1);
    for (VstInt32 program : {-1, static_cast<VstInt32>(draw(KromVelto::kProgramCount))}) {
      char read[kVstMaxProgNameLen + 1] = {};
      if (program < 0)
        dispatch(effGetProgramName, 0, 0, read);
      else
        dispatch(effGetProgramNameIndexed, program, 0, read);
      EXPECT_TRUE(names.Has(read, kVstMaxProgNameLen - 1)) << "a torn name reached the host: " << read;
    }
    // The current program's state, loaded back whole and then with a few bytes changed.
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 1, 0, &data);
    EXPECT_GT(size, 8);
    if (size <= 8) break;
    std::vector<std::uint8_t> program(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    EXPECT_EQ(dispatch(effSetChunk, 1, size, program.data()), 1);
    for (int flips = 1 + static_cast<int>(draw(3)); flips > 0; --flips)
      program[8 + draw(static_cast<std::uint32_t>(size - 8))] ^= static_cast<std::uint8_t>(1 + draw(255));
    dispatch(effSetChunk, 1, size, program.data());
    rename(round + 2);
    // The whole bank, stored and loaded again.
    if (round % 2 == 0) {
      const VstIntPtr bankSize = dispatch(effGetChunk, 0, 0, &data);
      EXPECT_GT(bankSize, 8);
      if (bankSize <= 8) break;
      const std::vector<std::uint8_t> bank(static_cast<std::uint8_t*>(data),
                                           static_cast<std::uint8_t*>(data) + bankSize);
      EXPECT_EQ(dispatch(effSetChunk, 0, bankSize, const_cast<std::uint8_t*>(bank.data())), 1);
    }
    rename(round + 3);
  }
  hostDone.store(true, relaxed);
  editor.join();
  audio.join();

  EXPECT_FALSE(badSample.load());
  EXPECT_FALSE(tornFace.load()) << "a torn name reached the preset menu";
  EXPECT_GE(blocks.load(), rounds);
  dispatch(effMainsChanged, 0, 0);
  dispatch(effClose);
}
