/*
 * Scans a picture through SANE and hands it back as a Windows device-independent bitmap. For one
 * scan the backend starts SANE, opens a device, sets colour, depth, area and resolution in that
 * order, reads one or more frames, puts the samples in blue-green-red order and passes them to
 * packdib. Options a device lacks are left alone, so most settings are requests and the frame's
 * own parameters decide how the data is read. scanner() gives this backend unless set_scanner has
 * put in another, such as the scripted one.
 */
#include "platform/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>
#include <signal.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace plat {

namespace {

// Least significant byte first whatever the machine, as the bitmap format wants. The vector must
// already reach past the place written.
void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; i++) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// SANE is started and ended around each use, so that a device plugged in
// later is found. Backends that run their reader as a thread set signal
// handlers of the whole process; the program's own come back afterwards.
struct saneuse {
    // The signals whose handlers are put back afterwards; saved holds one entry for each, in this
    // order.
    static constexpr int kept[] = {SIGTERM, SIGINT, SIGPIPE, SIGCHLD};
    struct sigaction saved[std::size(kept)];
    bool ok;
    saneuse() {
        // The handlers must be read before sane_init, which may already load a backend that
        // changes them.
        for (size_t i = 0; i < std::size(kept); i++) sigaction(kept[i], nullptr, &saved[i]);
        SANE_Int version = 0;
        ok = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~saneuse() {
        // SANE is ended only if it started. The handlers come back after that, when the backends
        // have finished.
        if (ok) sane_exit();
        for (size_t i = 0; i < std::size(kept); i++) sigaction(kept[i], &saved[i], nullptr);
    }
};

struct handleclose {
    void operator()(void* h) const {
        // Also ends a scan broken off by an early return; cancelling is SANE's normal end of a
        // scan too, so it fits after the last frame.
        sane_cancel(h);
        sane_close(h);
    }
};
using sanehandle = std::unique_ptr<void, handleclose>;

// The device to use: DORN_SCANNER, else the first one listed.
std::string devicename() {
    const char* named = std::getenv("DORN_SCANNER");
    // A name from the environment is taken without looking at the device list, so a wrong one
    // shows only when it is opened.
    if (named && *named) return named;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list || !list[0]) return {};
    // The list belongs to SANE, so the name is copied into the returned string.
    return list[0]->name;
}

// Finds an option by name that can be set now. Option 0 holds the number of options, itself
// included, so the search runs from 1 to n - 1. On -1, *out is not touched. Callers search again
// for each use because setting one option can switch others on or off.
int findoption(SANE_Handle h, const char* name, const SANE_Option_Descriptor** out) {
    const SANE_Option_Descriptor* count = sane_get_option_descriptor(h, 0);
    SANE_Int n = 0;
    if (!count || sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &n, nullptr) != SANE_STATUS_GOOD) return -1;
    for (SANE_Int i = 1; i < n; i++) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap) &&
            SANE_OPTION_IS_SETTABLE(d->cap)) {
            *out = d;
            return i;
        }
    }
    return -1;
}

// Colour: the mode named "Color", else the first whose name holds "color".
void setcolour(SANE_Handle h) {
    const SANE_Option_Descriptor* d = nullptr;
    int i = findoption(h, SANE_NAME_SCAN_MODE, &d);
    if (i < 0 || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return;
    const char* pick = nullptr;
    for (const SANE_String_Const* s = d->constraint.string_list; *s; s++)
        if (strcasecmp(*s, SANE_VALUE_SCAN_MODE_COLOR) == 0) pick = *s;
    // Runs only when no mode matched exactly; with no match here either, the device keeps its
    // mode.
    for (const SANE_String_Const* s = d->constraint.string_list; *s && !pick; s++)
        if (strcasestr(*s, "color")) pick = *s;
    if (!pick) return;
    // The backend may use the buffer up to the option's size, so it is at least that long, with
    // room for the name and its end, and filled with zeros.
    std::vector<char> value(size_t(d->size > 0 ? d->size : 1) + std::strlen(pick) + 1, 0);
    std::strcpy(value.data(), pick);
    sane_control_option(h, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
}

void setword(SANE_Handle h, const char* name, SANE_Word w) {
    const SANE_Option_Descriptor* d = nullptr;
    int i = findoption(h, name, &d);
    // Options that hold several words are passed over, since only one is supplied. A refused
    // setting is ignored, and w is a copy, so a value adjusted by the backend does not reach the
    // caller.
    if (i >= 0 && d->size == sizeof(SANE_Word)) sane_control_option(h, i, SANE_ACTION_SET_VALUE, &w, nullptr);
}

void seteight(SANE_Handle h) {
    const SANE_Option_Descriptor* d = nullptr;
    int i = findoption(h, SANE_NAME_BIT_DEPTH, &d);
    if (i < 0 || d->type != SANE_TYPE_INT || d->constraint_type != SANE_CONSTRAINT_WORD_LIST) return;
    // Entry 0 of a SANE word list is the count, so the values start at 1.
    for (SANE_Int k = 1; k <= d->constraint.word_list[0]; k++)
        if (d->constraint.word_list[k] == 8) setword(h, SANE_NAME_BIT_DEPTH, 8);
}

// The whole scan area: each corner at the end of its range.
void setwholearea(SANE_Handle h) {
    struct corner {
        const char* name;
        bool low;
    };
    for (corner c : {corner{SANE_NAME_SCAN_TL_X, true}, corner{SANE_NAME_SCAN_TL_Y, true},
                     corner{SANE_NAME_SCAN_BR_X, false}, corner{SANE_NAME_SCAN_BR_Y, false}}) {
        const SANE_Option_Descriptor* d = nullptr;
        // A corner without a range is left at the device's own setting.
        if (findoption(h, c.name, &d) < 0 || d->constraint_type != SANE_CONSTRAINT_RANGE) continue;
        setword(h, c.name, c.low ? d->constraint.range->min : d->constraint.range->max);
    }
}

// Gives the option's value as a plain number, turning SANE's fixed-point words into fractions, or
// -1 when it cannot be read.
double optionvalue(SANE_Handle h, const char* name, const SANE_Option_Descriptor** out) {
    int i = findoption(h, name, out);
    SANE_Word w = 0;
    if (i < 0 || (*out)->size != sizeof(SANE_Word) ||
        sane_control_option(h, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return -1;
    return (*out)->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

// The highest resolution at which the scan area fits in maxwidth x maxheight.
void fitresolution(SANE_Handle h, int maxwidth, int maxheight) {
    // A limit of zero or less means no fitting: the device keeps its resolution.
    if (maxwidth <= 0 || maxheight <= 0) return;
    const SANE_Option_Descriptor* d = nullptr;
    double x0 = optionvalue(h, SANE_NAME_SCAN_TL_X, &d), x1 = optionvalue(h, SANE_NAME_SCAN_BR_X, &d);
    double y0 = optionvalue(h, SANE_NAME_SCAN_TL_Y, &d), y1 = optionvalue(h, SANE_NAME_SCAN_BR_Y, &d);
    // The conversion to dots per inch needs millimetres. d is the descriptor of the last corner
    // read, and its unit stands for all four.
    if (!d || d->unit != SANE_UNIT_MM || x1 <= x0 || y1 <= y0) return;
    // 25.4 mm make an inch. An area 254 mm square with limits of 1000 x 1500 gives 100 and 150
    // dots per inch; the smaller one, 100, fits both ways.
    double dpi = std::min(maxwidth / ((x1 - x0) / 25.4), maxheight / ((y1 - y0) / 25.4));
    int i = findoption(h, SANE_NAME_SCAN_RESOLUTION, &d);
    if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return;
    bool fixed = d->type == SANE_TYPE_FIXED;
    auto tovalue = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    SANE_Word pick = 0;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* r = d->constraint.range;
        double lo = tovalue(r->min), hi = tovalue(r->max), quant = r->quant ? tovalue(r->quant) : 0;
        double v = std::clamp(dpi, lo, hi);
        // Rounds down to a step of the range so that the area still fits: with a minimum of 75,
        // steps of 25 and 110 wanted, (110 - 75) / 25 is 1.4, so one step gives 100. Below the
        // minimum the clamp wins, and the picture can be larger than the limits.
        if (quant > 0) v = std::max(lo, lo + std::floor((v - lo) / quant) * quant);
        pick = fixed ? SANE_FIX(v) : SANE_Word(v);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = d->constraint.word_list;
        double best = -1, least = -1;
        for (SANE_Int k = 1; k <= list[0]; k++) {
            double v = tovalue(list[k]);
            // Takes the largest listed value that is not above dpi: from 75, 150 and 300 with 200
            // wanted, 150.
            if (v <= dpi && v > best) best = v, pick = list[k];
            if (least < 0 || v < least) least = v;
        }
        // All listed values are too high, so the lowest is used although the picture will pass the
        // limits. An empty list changes nothing.
        if (best < 0) {
            if (least < 0) return;
            pick = fixed ? SANE_FIX(least) : SANE_Word(least);
        }
    } else {
        return;
    }
    setword(h, SANE_NAME_SCAN_RESOLUTION, pick);
}

// One frame's samples, 8 bits each.
bool readframe(SANE_Handle h, const SANE_Parameters& p, std::vector<uint8_t>& out, std::string& error) {
    std::vector<uint8_t> raw;
    SANE_Byte buf[32768];
    for (;;) {
        SANE_Int len = 0;
        SANE_Status s = sane_read(h, buf, sizeof buf, &len);
        if (s == SANE_STATUS_EOF) break;
        if (s != SANE_STATUS_GOOD) {
            error = sane_strstatus(s);
            return false;
        }
        raw.insert(raw.end(), buf, buf + len);
    }
    if (p.depth == 8) {
        out = std::move(raw);
    } else if (p.depth == 16) {
        out.resize(raw.size() / 2);
        for (size_t i = 0; i < out.size(); i++) {
            uint16_t v;
            // 16-bit samples come in the machine's byte order, so they are read as whole numbers
            // and the high byte is kept: 0xABCD becomes 0xAB.
            std::memcpy(&v, &raw[2 * i], 2);
            out[i] = uint8_t(v >> 8);
        }
    } else {
        error = "the scanner gives " + std::to_string(p.depth) + "-bit samples";
        return false;
    }
    return true;
}

struct sane_scanner final : scanner_backend {
    bool available() override {
        saneuse sane;
        return sane.ok && !devicename().empty();
    }

    bool acquire(std::vector<uint8_t>& dib, std::string& error, int maxwidth, int maxheight) override {
        saneuse sane;
        if (!sane.ok) return fault(error, "SANE cannot start");
        std::string name = devicename();
        if (name.empty()) return fault(error, "no scanner was found");
        SANE_Handle raw = nullptr;
        SANE_Status s = sane_open(name.c_str(), &raw);
        if (s != SANE_STATUS_GOOD) return fault(error, name + ": " + sane_strstatus(s));
        // Declared after the saneuse object and so destroyed before it: the device is closed while
        // SANE is still running, on every return below.
        sanehandle h(raw);
        setcolour(raw);
        seteight(raw);
        setwholearea(raw);
        fitresolution(raw, maxwidth, maxheight);
        setword(raw, SANE_NAME_PREVIEW, SANE_FALSE);

        int width = 0, height = 0;
        bool grey = false;
        std::vector<uint8_t> planes[3], interleaved;
        // Grey and RGB scans normally take one pass. A device that sends red, green and blue as
        // separate frames needs a sane_start for each, until last_frame is set.
        for (;;) {
            s = sane_start(raw);
            if (s != SANE_STATUS_GOOD) return fault(error, name + ": " + sane_strstatus(s));
            SANE_Parameters p{};
            if (sane_get_parameters(raw, &p) != SANE_STATUS_GOOD || p.pixels_per_line <= 0 ||
                p.bytes_per_line <= 0)
                return fault(error, name + ": no picture size");
            std::vector<uint8_t> data;
            if (!readframe(raw, p, data, error)) return false;
            size_t samples = p.format == SANE_FRAME_RGB ? 3 : 1;
            size_t line = size_t(p.pixels_per_line) * samples;
            width = p.pixels_per_line;
            // The height comes from the data received, because SANE may not know the number of
            // lines beforehand. The resize below drops an unfinished last row: 1050 grey samples
            // at width 100 give 10 rows.
            height = int(data.size() / line);
            data.resize(size_t(height) * line);
            switch (p.format) {
            case SANE_FRAME_RGB: interleaved = std::move(data); break;
            case SANE_FRAME_GRAY:
                interleaved = std::move(data);
                grey = true;
                break;
            case SANE_FRAME_RED: planes[0] = std::move(data); break;
            case SANE_FRAME_GREEN: planes[1] = std::move(data); break;
            case SANE_FRAME_BLUE: planes[2] = std::move(data); break;
            default: return fault(error, name + ": an unknown frame format");
            }
            if (p.last_frame) break;
        }
        if (width <= 0 || height <= 0) return fault(error, name + ": an empty picture");

        std::vector<uint8_t> rows(size_t(width) * size_t(height) * (grey ? 1 : 3));
        size_t n = size_t(width) * size_t(height);
        if (grey) {
            rows = interleaved;
        } else if (!interleaved.empty()) {
            for (size_t i = 0; i < n; i++) {
                // SANE gives red first, the bitmap wants blue first, so the outer two samples
                // change places.
                rows[3 * i] = interleaved[3 * i + 2];
                rows[3 * i + 1] = interleaved[3 * i + 1];
                rows[3 * i + 2] = interleaved[3 * i];
            }
        } else {
            // Must come before the loop below, which reads n samples from each plane; a missing
            // colour has size 0 and fails here as well.
            for (int c = 0; c < 3; c++)
                if (planes[c].size() != n) return fault(error, name + ": colour frames of different sizes");
            for (size_t i = 0; i < n; i++) {
                rows[3 * i] = planes[2][i];
                rows[3 * i + 1] = planes[1][i];
                rows[3 * i + 2] = planes[0][i];
            }
        }
        dib = packdib(width, height, grey ? 8 : 24, rows.data());
        return true;
    }

    // Returns false so that acquire can set the message and leave in one statement.
    static bool fault(std::string& error, const std::string& why) {
        error = why;
        return false;
    }
};

sane_scanner sanescanner;
scanner_backend* current = nullptr;

}  // namespace

// Builds header, grey table and pixels in one block. bits is 8 for grey or 24 for blue-green-red,
// and rows holds the lines from the top without padding. Each stored line is padded to a multiple
// of 4 bytes: 5 pixels of 24 bits take 15 bytes, so the stride is 16.
std::vector<uint8_t> packdib(int width, int height, int bits, const uint8_t* rows) {
    size_t bpp = size_t(bits / 8), line = size_t(width) * bpp, stride = (line + 3) & ~size_t(3);
    size_t table = bits == 8 ? 1024 : 0;
    // Filled with zeros, so the padding and the header fields not set below are zero; at offset 16
    // that means uncompressed.
    std::vector<uint8_t> dib(dibheadersize + table + stride * size_t(height), 0);
    put32(dib, 0, dibheadersize);
    put32(dib, 4, uint32_t(width));
    put32(dib, 8, uint32_t(height));
    put16(dib, 12, 1);
    put16(dib, 14, uint32_t(bits));
    put32(dib, 20, uint32_t(stride * size_t(height)));
    if (table) {
        put32(dib, 32, 256);
        // Entry i is the grey of level i, with the same value in all three colours: 128 gives
        // 0x808080.
        for (int i = 0; i < 256; i++) put32(dib, dibheadersize + size_t(i) * 4, uint32_t(i * 0x010101));
    }
    uint8_t* pixels = dib.data() + dibheadersize + table;
    for (int y = 0; y < height; y++)
        std::memcpy(pixels + size_t(height - 1 - y) * stride, rows + size_t(y) * line, line);
    return dib;
}

// Failed calls are counted too, and leave dib as it was. The size limits are ignored: the picture
// is given as it stands.
bool scripted_scanner::acquire(std::vector<uint8_t>& dib, std::string& error, int, int) {
    scans++;
    if (!present || fail || picture.empty()) {
        error = "the scripted scanner gives nothing";
        return false;
    }
    dib = picture;
    return true;
}

// The backend is not owned and must live as long as it is set; nullptr brings back the SANE one.
void set_scanner(scanner_backend* b) { current = b; }

scanner_backend& scanner() { return current ? *current : sanescanner; }

}  // namespace plat
