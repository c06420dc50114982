/*
 * Keeps the player's routine as a list of move numbers, reads and writes it as text, and tests
 * which moves may still be added. Loading goes through a scratch program that replaces the real
 * one only when it is accepted. Each trial add appends an entry, has poseprogram lay the whole
 * list out on the scene tree, and then checks the total length and the skater's path. The trials
 * therefore share program, rout_totframes and the tree's pose, and moveinrink is meaningful only
 * right after a pose.
 */
#include "game/program.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/music.h"
#include "engine/trace.h"
#include "engine/window.h"
#include "game/crroutine.h"
#include "game/gamevars.h"
#include "game/moves.h"
#include "platform/paths.h"
#include "scene/envelope.h"
#include "scene/tree.h"

int noboundscheck = 0;
int changemilli = 0;
int rout_totframes = 0;
float rinkminx = -1840.0f, rinkminz = -892.0f, rinkmaxx = 1848.0f, rinkmaxz = 892.0f;

seqprogram program;
slotrec slots[maxslots];
int numavailslots = 0;

namespace {

constexpr const char* favourite = "seqlist.seq";
constexpr int blendframes = 9;
constexpr float degtorad = 0.017453292f;
constexpr double msperframe = 33.33333;

bool isfavourite(const char* name) {
    std::string base;
    basename(base, name);
    return strcasecmp(base.c_str(), favourite) == 0;
}

// A problem with a .seq file: the end for the favourite routine, a box for
// the player's own files.
void refuse(const char* name, const char* text) {
    // For the favourite routine this box is the end, so the warning below serves the other files.
    if (isfavourite(name)) errorbox("hey", "%s", text);
    warnbox("hey", "%s", text);
}

bool separator(char c) { return c == ' ' || c == ',' || c == '\n' || c == '\r'; }

// The tokens of one line, whatever its length.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) i++;
        size_t start = i;
        while (i < line.size() && !separator(line[i])) i++;
        // Trailing separators leave an empty piece, which is dropped: "12, 7" followed by a
        // carriage return gives just "12" and "7".
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// An empty line still returns true. False comes only at the end of the file with nothing
// collected, so a last line without a newline is not lost.
bool readline(FILE* f, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') return true;
        line.push_back(static_cast<char>(c));
    }
    return !line.empty();
}

void clearprogram(seqprogram& p) {
    for (auto& e : p.entries) e = seqentry{};
    p.count = 0;
    p.custom = 0;
}

// Reads the file into p and the tune into *newtune; false when a move or
// the entry count is refused (with its box).
bool readseq(FILE* f, const char* name, seqprogram& p, int* newtune) {
    clearprogram(p);
    bool cut = false;
    std::string line;
    while (readline(f, line)) {
        std::vector<std::string> t = tokens(line);
        for (size_t i = 0; i < t.size(); i++) {
            if (t[i] == "custom") {
                p.custom = 1;
            } else if (t[i] == "music") {
                if (i + 1 < t.size()) {
                    // Stepping i here consumes the number, which would otherwise be read as a
                    // move. A tune outside the table becomes 0.
                    int n = std::atoi(t[++i].c_str());
                    *newtune = n >= 0 && n < numtunes ? n : 0;
                }
            } else if (p.count >= maxprogram) {
                // Further moves are dropped unchecked, but "custom" and "music" are tested first
                // and still count after the program is full. The box comes once, after the whole
                // file.
                cut = true;
            } else {
                int move = std::atoi(t[i].c_str());
                // With no move table loaded yet any number is accepted; checkprogrammoves can test
                // the program later.
                if (nummoves > 0 && !validmove(move)) {
                    char text[160];
                    std::snprintf(text, sizeof text, "%s names move %d; there are %d moves", name, move, nummoves);
                    refuse(name, text);
                    return false;
                }
                seqentry& e = p.entries[p.count++];
                e.sequence = move;
                e.repeat = 1;
            }
        }
    }
    if (cut) warnbox("hey", "%s holds more than %d moves; the rest is left out", name, maxprogram);
    // The last entry gets repeat -1 and the others 1, the same marking poseprogram sets before
    // each layout.
    if (p.count > 0) p.entries[p.count - 1].repeat = -1;
    return true;
}

// The head of the entries the walk reaches: frame counted from entry
// first, clamped into the program; rest is the frame within that entry.
int walkentries(const seqprogram& p, int first, int frame, int total, int* rest) {
    int n = p.count;
    // Needs at least one entry, or the clamp's upper bound would be -1; poseprogram returns early
    // for an empty program.
    first = std::clamp(first, 0, n - 1);
    frame = std::clamp(frame, 0, std::max(total - 1, 0));
    int i = first;
    // With lengths 40, 30 and 50, first 0 and frame 60, the walk takes off 40 and stops at entry 1
    // with rest 20. The last entry is never stepped past.
    while (i < n - 1 && frame >= p.entries[i].length) {
        frame -= p.entries[i].length;
        i++;
    }
    *rest = frame;
    return i;
}

tree* loconull() { return movebasescene ? findtree_r(movebasescene, "loconull") : nullptr; }

}  // namespace

int loadseqlist(const char* name) {
    dirstack_push("routine");
    plat::fileptr f(fopendata(name, "rt"));
    if (!f) errorbox("hey", "Error Opening Seq List %s\n", name);
    static seqprogram scratch;
    // Starting from the current tune means a file without a music line leaves it unchanged.
    int newtune = tune;
    bool ok = readseq(f.get(), name, scratch, &newtune);
    f.reset();
    dirstack_pop();
    if (!ok) return program.count;
    if (scratch.count == 0) {
        refuse(name, "default seqlist needs some sequences !");
        return program.count;
    }
    // Reached only with an accepted, non-empty list, so a refused file changes neither the moves
    // nor the tune.
    program = scratch;
    tune = newtune;
    return program.count;
}

int writeseqlist(const char* name) {
    dirstack_push("routine");
    plat::replacefile out(name);
    bool ok = static_cast<bool>(out);
    if (ok) {
        FILE* f = out.get();
        if (program.custom) std::fprintf(f, "custom\n");
        std::fprintf(f, "music %d\n", tune);
        // Only move numbers are stored; repeats are set again on loading, and lengths and start
        // places by the next layout.
        for (int i = 0; i < program.count; i++) std::fprintf(f, "%d\n", program.entries[i].sequence);
        ok = out.commit();
    }
    dirstack_pop();
    return ok ? 1 : 0;
}

void checkprogrammoves(const char* name) {
    if (nummoves <= 0) return;  // no table to check against
    // Any unknown move ends in errorbox here, whatever the file's name, unlike in loadseqlist.
    for (int i = 0; i < program.count; i++)
        if (!validmove(program.entries[i].sequence))
            errorbox("hey", "%s names move %d; there are %d moves", name, program.entries[i].sequence, nummoves);
}

void poseprogram(tree* scene, seqprogram& prog, int first, int frame) {
    if (!scene) return;
    int n = std::clamp(prog.count, 0, maxprogram);
    for (int i = 0; i < n; i++) prog.entries[i].repeat = 1;
    // The max keeps the index at 0 for an empty program instead of -1.
    prog.entries[std::max(n - 1, 0)].repeat = -1;
    seq_setblend(scene, blendframes);
    // An empty program has nothing to lay out: the list is taken off, the scene goes back to the
    // origin and is stopped, and time and length become 0.
    if (n == 0) {
        seq_select(scene, 0);
        seq_setlist(scene, nullptr, 0);
        seq_select(scene, 0);
        scene->pos = vec{0, 0, 0, scene->pos.w};
        scene->ang = vec{0, 0, 0, scene->ang.w};
        seq_start(scene);
        seq_stop(scene);
        changemilli = 0;
        rout_totframes = 0;
        return;
    }
    // The whole list must be laid out before the walk, because the walk reads the entry lengths
    // and the total from that layout.
    seq_setlist(scene, prog.entries, n);
    rout_totframes = seq_layoutlist(scene);
    int rest = 0;
    int at = walkentries(prog, first, frame, rout_totframes, &rest);
    // Playback gets the list from the found entry onward. The entries keep the start places of the
    // full layout, and the first of them is the one moveinrink looks at.
    seq_setlist(scene, prog.entries + at, n - at);
    seq_start(scene);
    seq_setframe(scene, rest + 1);
    seq_playall(scene);
    // Program time counts from the first entry and is cut to whole milliseconds: start frame 90
    // with rest 15 gives 105 frames, or 3499.
    changemilli = static_cast<int>((prog.entries[at].startframe + rest) * msperframe);
}

int moveinrink() {
    if (noboundscheck) return 1;
    tree* loco = loconull();
    // When there is no skater node, list or path to test, the move passes, as it does for an empty
    // frame range below.
    if (!loco || !loco->seq.seqlist || loco->seq.nseq <= 0 || !loco->chan[POSX] || !loco->chan[POSZ]) return 1;
    const seqentry& e = *loco->seq.seqlist;
    int s = std::clamp(e.sequence, 0, loco->seq.nseq - 1);
    const envelope* px = &loco->chan[POSX][s];
    const envelope* pz = &loco->chan[POSZ][s];
    if (px->startframe > px->endframe) return 1;
    float h = e.startheading * degtorad, c = std::cos(h), sn = std::sin(h);
    envdefault = 0.0f;
    for (int f = px->startframe; f <= px->endframe; f++) {
        float x = env_eval(px, f), z = env_eval(pz, f);
        // The path is turned by the entry's start heading and then shifted to its start place. At
        // heading 90 a local point x 100, z 0 becomes x 0, z -100 before the shift. One frame
        // outside the box refuses the move.
        float wx = c * x + sn * z + e.startpos.x;
        float wz = c * z - sn * x + e.startpos.z;
        if (wx < rinkminx || wx > rinkmaxx || wz < rinkminz || wz > rinkmaxz) return 0;
    }
    return 1;
}

int addmovetoprogram(int move) {
    if (!movebasescene || !validmove(move) || program.count >= maxprogram) return 0;
    program.entries[program.count] = seqentry{move, 1, nullptr, {}, 0.0f, 0, 0};
    // The count goes up before the pose because poseprogram lays out only the counted entries.
    // Posing from the new last entry makes moveinrink test this move alone; earlier ones are not
    // tested again.
    program.count++;
    poseprogram(movebasescene, program, program.count - 1, 0);
    if (rout_totframes <= maxprogramframes && moveinrink()) return 1;
    // Dropping the count is enough to undo the add, but the tree and rout_totframes still show the
    // refused program until the next pose.
    program.count--;
    return 0;
}

int canaddslot(int wheelslot) {
    int move = slottomove(wheelslot);
    if (move < 0) return 0;
    int saved = program.count;
    const moverec& m = movetable[move];
    int r = addmovetoprogram(move);
    // A move in several parts is available only if its first follow-up fits behind it as well.
    if (r && m.partcount != 1 && !m.followups.empty()) r = addmovetoprogram(m.followups[0]);
    // Restoring the saved count removes one or two trial entries alike.
    program.count = saved;
    return r;
}

void updateslotavail() {
    numavailslots = 0;
    int n = std::clamp(numslots, 0, maxslots);
    for (int slot = 0; slot < n; slot++) {
        // Each call can pose the scene twice, so after this loop the tree holds the last trial and
        // must be posed again to show the program.
        slots[slot].available = canaddslot(slot);
        numavailslots += slots[slot].available;
    }
}

void choosealtmove(int entry, int score) {
    if (entry < 0 || entry + 1 >= program.count) return;
    int move = program.entries[entry].sequence;
    if (!validmove(move)) return;
    const std::vector<int32_t>& alts = movetable[move].followups;
    if (alts.empty()) return;
    // Score 0 picks follow-up 0, -15 picks 1 and -16 picks 2. A move with fewer follow-ups leaves
    // the next entry as it was.
    size_t pick = score >= 0 ? 0 : score >= -15 ? 1 : 2;
    if (pick >= alts.size()) {
        debugtrace("move %d has %zu follow-ups, none for %zu", move, alts.size(), pick);
        return;
    }
    // Only the move number changes; lengths and start places stay old until the program is posed
    // again.
    program.entries[entry + 1].sequence = alts[pick];
}

void previewalts() {
    // Score 5 picks follow-up 0. Going front to back matters, since an entry just replaced is the
    // one whose follow-ups are read next.
    for (int i = 0; i + 1 < program.count; i++) choosealtmove(i, 5);
}
