// Keyframed channels: Kochanek-Bartels (tension, continuity, bias) cubic
// segments between keys, with three behaviours past the last key.
#pragma once
#include <cstdint>

// One key; a, b, c, d are the cubic of the segment that starts here:
// value = ((a t + b) t + c) t + d with t = frames since frm.
struct envkey {
    int32_t frm;
    float val;
    int32_t linear;  // non-zero: the segment ending at this key is straight
    float tension, continuity, bias;
    float a, b, c, d;
};

// End behaviours.
enum envendbehavior : int32_t {
    RESET = 0,   // past the last key: the envelope default
    STOP = 1,    // past the last key: the last key's value
    REPEAT = 2,  // the keys play again and again
};

struct envelope {
    int32_t nkeys;
    int32_t lastkeyframe;  // frame of the last key (env_prepare)
    envkey* keys;          // nkeys keys in increasing frame order, owned
    int32_t startframe;    // first frame of the sequence
    int32_t endframe;      // last frame of the sequence
    int32_t endbehavior;   // envendbehavior
};

// The channels of a tree, each an array of envelopes, one per sequence.
enum envchannel : int {
    POSX, POSY, POSZ, ROTX, ROTY, ROTZ, SCLX, SCLY, SCLZ, ENV,
};
constexpr int numchannels = 10;
constexpr int maxseq = 100;  // envelopes per channel array

extern const char* const channelnames[numchannels];
extern const char* const endbehaviornames[3];

// What a RESET envelope gives past its last key (and an envelope without
// keys everywhere): 0.0 before position and angle channels, 1.0 before
// scale, ENV and light channels.
extern float envdefault;

// lastkeyframe and every segment's cubic.
void env_prepare(envelope* env);
// The cubic of segment i (keys p, i, i + 1, q).
void env_tcbcoeffs(envelope* env, int p, int i, int i1, int q);
float env_eval(const envelope* env, int frame);

// Copies of envelopes with their own key arrays, and the release of keys.
void env_copy(envelope* dst, const envelope* src);
void env_freekeys(envelope* env);
