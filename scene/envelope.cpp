/*
 * Evaluates keyframed curves in two stages. env_prepare stores a cubic in the first key of each
 * segment, using env_tcbcoeffs for the curved ones, and sets lastkeyframe; env_eval applies the
 * end behaviour, picks a segment and computes its cubic. So env_prepare must run again after keys
 * change and before the next env_eval. envdefault is shared by all envelopes and must be set to
 * suit the channel before evaluating.
 */
#include "scene/envelope.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/memory.h"
#include "engine/window.h"

const char* const channelnames[numchannels] = {"POSX", "POSY", "POSZ", "ROTX", "ROTY",
                                               "ROTZ", "SCLX", "SCLY", "SCLZ", "ENV"};
const char* const endbehaviornames[3] = {"RESET", "STOP", "REPEAT"};

float envdefault = 0.0f;

namespace {

bool haskeys(const envelope* env) { return env && env->nkeys > 0 && env->keys; }

// A segment whose ends share a frame holds the value of its first key.
void flatsegment(envkey& k) {
    k.a = k.b = k.c = 0.0f;
    k.d = k.val;
}

// L / span, or 1 where the span is empty (the ends of the curve).
float frameratio(float len, int span) { return span != 0 ? len / static_cast<float>(span) : 1.0f; }

}  // namespace

void env_prepare(envelope* env) {
    if (!env) return;
    if (!haskeys(env)) {
        env->lastkeyframe = 0;
        return;
    }
    int n = env->nkeys;
    envkey* k = env->keys;
    env->lastkeyframe = k[n - 1].frm;
    // The last key starts no segment; flat, so that a lone key holds its value.
    flatsegment(k[n - 1]);
    for (int i = 0; i + 1 < n; i++) {
        int span = k[i + 1].frm - k[i].frm;
        if (span == 0) {
            flatsegment(k[i]);
        } else if (n == 2 || k[i + 1].linear) {
            // c is the slope per frame: from 10 to 20 over 5 frames it is 2. Two keys alone have
            // no neighbours to bend the curve.
            k[i].a = k[i].b = 0.0f;
            k[i].c = (k[i + 1].val - k[i].val) / static_cast<float>(span);
            k[i].d = k[i].val;
        } else {
            // At the ends a missing neighbour is replaced by the segment's own key, which makes
            // its value difference 0 and its frame ratio 1.
            env_tcbcoeffs(env, std::max(i - 1, 0), i, i + 1, std::min(i + 2, n - 1));
        }
    }
}

void env_tcbcoeffs(envelope* env, int p, int i, int i1, int q) {
    if (!haskeys(env)) return;
    int n = env->nkeys;
    if (p < 0 || i < 0 || i1 < 0 || q < 0 || p >= n || i >= n || i1 >= n || q >= n) return;
    envkey* k = env->keys;
    envkey& ki = k[i];
    const envkey& kn = k[i1];
    if (kn.frm == ki.frm) {
        flatsegment(ki);
        return;
    }
    float len = static_cast<float>(kn.frm - ki.frm);
    float d = kn.val - ki.val;

    // Tangents are in value per segment, not per frame. With tension, continuity and bias 0 and
    // values 0, 10, 30 at equal spacing, out at the middle key is 0.5 * (10 + 20) = 15.
    float out = (1.0f - ki.tension) * frameratio(len, kn.frm - k[p].frm) *
                ((1.0f + ki.continuity) * (1.0f + ki.bias) * (ki.val - k[p].val) +
                 (1.0f - ki.continuity) * (1.0f - ki.bias) * d);
    float in = (1.0f - kn.tension) * frameratio(len, k[q].frm - ki.frm) *
               ((1.0f - kn.continuity) * (1.0f + kn.bias) * d +
                (1.0f + kn.continuity) * (1.0f - kn.bias) * (k[q].val - kn.val));

    float s = 1.0f / len;
    // Dividing by powers of len lets t count frames. At t = len the terms add up to d, so the
    // curve meets the next key.
    ki.a = (out + in - 2.0f * d) * s * s * s;
    ki.b = (3.0f * d - 2.0f * out - in) * s * s;
    ki.c = out * s;
    ki.d = ki.val;
}

float env_eval(const envelope* env, int frame) {
    if (!haskeys(env)) return envdefault;
    const envkey* k = env->keys;
    int n = env->nkeys;
    int last = env->lastkeyframe;
    // Also keeps the REPEAT remainder from dividing by zero.
    if (frame == 0 || last == 0) return k[0].val;

    switch (env->endbehavior) {
    case RESET:
        if (frame > last) return envdefault;
        break;
    case REPEAT:
        // Maps to 1..last: with last 30, frame 30 stays 30 and 31 becomes 1.
        frame = static_cast<int>((static_cast<long long>(frame) - 1) % last + 1);
        break;
    default:  // STOP, and any other number: the frame as it is
        break;
    }
    if (frame >= last) return k[n - 1].val;
    if (frame <= 0) return k[0].val;

    // The segment before the first key at or after the frame (the first
    // segment for frames before the first key).
    int seg = 0;
    for (int j = 0; j < n; j++) {
        if (k[j].frm >= frame) {
            seg = j > 0 ? j - 1 : 0;
            break;
        }
    }
    const envkey& s = k[seg];
    // Negative before the first key, where the first cubic is extended backwards.
    long double t = static_cast<long double>(frame) - s.frm;
    long double v = ((s.a * t + s.b) * t + s.c) * t + s.d;
    return static_cast<float>(v);
}

void env_copy(envelope* dst, const envelope* src) {
    *dst = *src;
    // The struct copy shares src's owned keys until this line; dst gets its own array below.
    dst->keys = nullptr;
    if (!haskeys(src)) {
        dst->nkeys = 0;
        return;
    }
    if (src->nkeys > INT_MAX / static_cast<int>(sizeof(envkey))) errorbox("err,", "cant alloc:%d", -1);
    int bytes = src->nkeys * static_cast<int>(sizeof(envkey));
    dst->keys = static_cast<envkey*>(memalloc(bytes));
    std::memcpy(dst->keys, src->keys, static_cast<size_t>(bytes));
}

void env_freekeys(envelope* env) {
    if (!env) return;
    memfree(env->keys);
    env->keys = nullptr;
    env->nkeys = 0;
}
