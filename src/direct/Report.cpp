/*
 * Turns judged runs into text lines and JSON. Findings first pass through entriesOf, which folds
 * repeated free-play findings into runs; findingLines, findingCount and reportOf all build on its
 * result, so their counts and order agree. Frame costs take a separate path: heaviest picks the
 * peak beats, which framesLine prints and reportOf stores.
 */
#include "direct/Report.h"

#include <algorithm>
#include <cstdio>

#include "hud/DrawBudgetCheck.h"

namespace direct {

namespace {

// A finding as reported: the beat it was first seen at and, for a run of
// free-play samples, the last one.
struct Entry {
  // Both pointers lead into the ScriptResult given to entriesOf, so an entry is valid only while
  // that result lives unchanged.
  const JudgedBeat* beat = nullptr;
  const Finding* finding = nullptr;
  // Stays -1 until a second sample joins the run.
  double until = -1;
  int samples = 1;
};

// Beats of other kinds get one entry per finding and leave the open runs alone. With play samples
// a second apart, the same finding at 10, 11 and 12 s gives one entry with until 12 and samples 3;
// if the sample at 13 lacks it, its return at 14 starts a new entry.
std::vector<Entry> entriesOf(const ScriptResult& result) {
  std::vector<Entry> out;
  // The open runs of play findings, by fault and message.
  std::vector<size_t> open;
  for (const JudgedBeat& b : result.beats) {
    // The runs this beat starts or extends, held as indices because push_back on out may move its
    // entries.
    std::vector<size_t> still;
    for (const Finding& f : b.findings) {
      if (b.beat.kind == BeatKind::Play) {
        // Samples a second apart, with no other time of play between them.
        auto it = std::find_if(open.begin(), open.end(), [&](size_t i) {
          const double last = out[i].until < 0 ? out[i].beat->beat.time : out[i].until;
          return out[i].finding->fault == f.fault && out[i].finding->message == f.message &&
                 out[i].finding->aspects == f.aspects &&
                 b.beat.time - last <= Director::kPlaySample * 1.5;
        });
        if (it != open.end()) {
          out[*it].until = b.beat.time;
          ++out[*it].samples;
          still.push_back(*it);
          continue;
        }
        // The index that the push_back below is about to fill.
        still.push_back(out.size());
      }
      out.push_back({&b, &f, -1, 1});
    }
    // A play run ends at the first play sample without it.
    if (b.beat.kind == BeatKind::Play) open = still;
  }
  return out;
}

std::string seconds(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fs", t);
  return text;
}

std::string quotedClip(const std::string& text) {
  constexpr size_t kMost = 40;
  if (text.size() <= kMost) return "\"" + text + "\"";
  // The limit counts bytes, so the cut may fall inside a UTF-8 character. If the first dropped
  // byte is a continuation byte, the loop steps back to the lead byte: a two-byte character at 39
  // and 40 moves the cut to 39 and is dropped whole.
  size_t cut = kMost;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + text.substr(0, cut) + "...\"";
}

// The judged beats with the most draw calls and the most triangles (the
// first of equals), null when none was judged.
std::pair<const JudgedBeat*, const JudgedBeat*> heaviest(const ScriptResult& result) {
  const JudgedBeat *calls = nullptr, *triangles = nullptr;
  for (const JudgedBeat& b : result.beats) {
    if (!calls || b.counts.drawCalls() > calls->counts.drawCalls()) calls = &b;
    if (!triangles || b.counts.triangles() > triangles->counts.triangles()) triangles = &b;
  }
  // The first beat sets both pointers, so they are null only together and callers need test just
  // one.
  return {calls, triangles};
}

std::string passesText(const engine::FrameCounts& c) {
  char text[128];
  std::snprintf(text, sizeof text, "sky %zu, shadow %zu, colour %zu, hud %zu, stretch %zu",
                c.sky.drawCalls, c.shadow.drawCalls, c.colour.drawCalls, c.hud.drawCalls,
                c.stretch.drawCalls);
  return text;
}

nlohmann::json sampleJson(const JudgedBeat& b) {
  return {{"time", b.beat.time},
          {"beat", beatName(b.beat.kind)},
          {"passes", engine::countsJson(b.counts)}};
}

}  // namespace

std::string framesLine(const ScriptResult& result) {
  const auto [calls, triangles] = heaviest(result);
  if (!calls) return "";
  char screen[32];
  std::snprintf(screen, sizeof screen, "%.0fx%.0f", ORV::kPhone.x, ORV::kPhone.y);
  return "level " + std::to_string(result.level) + " on a phone (" + screen +
         "): " + std::to_string(result.beats.size()) +
         (result.beats.size() == 1 ? " frame" : " frames") + ", most draw calls " +
         std::to_string(calls->counts.drawCalls()) + " at " + seconds(calls->beat.time) + " (" +
         passesText(calls->counts) + "), most triangles " +
         std::to_string(triangles->counts.triangles()) + " at " + seconds(triangles->beat.time);
}

std::vector<std::string> findingLines(const ScriptResult& result) {
  std::vector<std::string> lines;
  for (const Entry& e : entriesOf(result)) {
    const Beat& beat = e.beat->beat;
    std::string line = "level " + std::to_string(result.level) + " " + seconds(beat.time) + " " +
                       beatName(beat.kind);
    if (!beat.text.empty()) line += " " + quotedClip(beat.text);
    line += ": " + e.finding->message;
    // The 3 is the size of kAspects: a finding seen at every aspect names none, one seen at two
    // ends in, say, " (16:9, 4:3)".
    if (e.finding->aspects.size() < 3) {
      line += " (";
      for (size_t i = 0; i < e.finding->aspects.size(); ++i)
        line += (i ? ", " : "") + e.finding->aspects[i];
      line += ")";
    }
    if (e.samples > 1)
      line += " [" + std::to_string(e.samples) + " samples to " + seconds(e.until) + "]";
    lines.push_back(line);
  }
  return lines;
}

// Counts entries, not raw findings, so a play run counts once, as it does in the printed lines.
size_t findingCount(const std::vector<ScriptResult>& results) {
  size_t n = 0;
  for (const ScriptResult& r : results) n += entriesOf(r).size();
  return n;
}

size_t beatCount(const std::vector<ScriptResult>& results) {
  size_t n = 0;
  for (const ScriptResult& r : results) n += r.beats.size();
  return n;
}

nlohmann::json reportOf(const std::vector<ScriptResult>& results) {
  nlohmann::json scripts = nlohmann::json::array();
  for (const ScriptResult& r : results) {
    nlohmann::json findings = nlohmann::json::array();
    // lines[i] must describe entries[i] below. This holds because findingLines emits exactly one
    // line per entry, in the order of entriesOf; skipping an entry there would shift the pairing.
    const std::vector<std::string> lines = findingLines(r);
    const std::vector<Entry> entries = entriesOf(r);
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      nlohmann::json f = {{"time", e.beat->beat.time},
                          {"beat", beatName(e.beat->beat.kind)},
                          {"text", e.beat->beat.text},
                          {"fault", faultName(e.finding->fault)},
                          {"message", e.finding->message},
                          {"aspects", e.finding->aspects},
                          {"line", lines[i]}};
      if (e.samples > 1) {
        f["until"] = e.until;
        f["samples"] = e.samples;
      }
      findings.push_back(std::move(f));
    }
    nlohmann::json samples = nlohmann::json::array();
    for (const JudgedBeat& b : r.beats) samples.push_back(sampleJson(b));
    nlohmann::json frames = {{"screen", {ORV::kPhone.x, ORV::kPhone.y}},
                             {"samples", std::move(samples)}};
    // With no judged beats the two peak keys are left out, while "samples" is still there as an
    // empty array.
    if (const auto [calls, triangles] = heaviest(r); calls) {
      frames["mostDrawCalls"] = sampleJson(*calls);
      frames["mostTriangles"] = sampleJson(*triangles);
    }
    nlohmann::json s = {{"script", r.script.string()},
                        {"level", r.level},
                        {"beats", r.beats.size()},
                        {"findings", std::move(findings)},
                        {"frames", std::move(frames)}};
    if (!r.error.empty()) s["error"] = r.error;
    scripts.push_back(std::move(s));
  }
  return {{"scripts", std::move(scripts)},
          {"beats", beatCount(results)},
          {"findings", findingCount(results)}};
}

}  // namespace direct
