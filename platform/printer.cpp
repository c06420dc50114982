/*
 * Prints one picture on the default printer as a one-page PostScript document. The CUPS backend
 * asks for the page's size and margins, has postscriptpage build the text (pixels to RGB,
 * deflated, then written as ASCII85) and sends it as a job with a single document. printer() hands
 * out the backend given to set_printer, or the CUPS one when there is none, and recording_printer
 * stores jobs instead of sending them.
 */
#include "platform/printer.h"

#include <cups/cups.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace plat {

namespace {

// Hundredths of a millimetre in dots.
int todots(int hmm, int dpi) { return static_cast<int>((static_cast<long long>(hmm) * dpi + 1270) / 2540); }

// There are 72 points to the inch, so 300 dots at 300 dpi are 72 points.
double topoints(int dots, int dpi) { return dots * 72.0 / dpi; }

// Writes each four bytes as five base-85 digits counted from '!', breaking lines after 75
// characters; PostScript's decoder skips the breaks.
std::string ascii85(const std::vector<uint8_t>& data) {
    std::string out;
    out.reserve(data.size() * 5 / 4 + data.size() / 60 + 8);
    int column = 0;
    auto put = [&](char c) {
        out += c;
        if (++column == 75) {
            out += '\n';
            column = 0;
        }
    };
    for (size_t i = 0; i < data.size(); i += 4) {
        size_t n = std::min<size_t>(4, data.size() - i);
        uint32_t v = 0;
        // A short last group is padded with zero bytes on the right.
        for (size_t k = 0; k < 4; k++) v = v << 8 | (k < n ? data[i + k] : 0);
        // The short form 'z' stands for four real zero bytes, so a padded group must not use it.
        if (n == 4 && v == 0) {
            put('z');
            continue;
        }
        char group[5];
        for (int k = 4; k >= 0; k--) {
            group[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        // n bytes need n + 1 digits, which tells the decoder how many bytes to keep: a lone 0xFF
        // gives "rr".
        for (size_t k = 0; k < n + 1; k++) put(group[k]);
    }
    out += "~>\n";
    return out;
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& data) {
    // The upper bound for the output; compress2 then replaces size with the length really written,
    // and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    // A failure gives an empty result.
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK) return {};
    out.resize(size);
    return out;
}

struct destfree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
using destptr = std::unique_ptr<cups_dest_t, destfree>;

struct cups_printer final : printer_backend {
    bool defaultpage(printpage& page, std::string& error) override {
        destptr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
        if (!dest) {
            error = "No printer is set up.";
            return false;
        }
        // Resets the dpi to its default as well, and the conversions below depend on it.
        page = printpage{};
        cups_size_t size{};
        bool known = false;
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get())) {
            known = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest.get(), info, 0, &size) != 0;
            cupsFreeDestInfo(info);
        }
        if (!known) {
            // A queue that reports no media: A4 with small margins.
            size = cups_size_t{};
            // At 300 dpi this comes to 2480 x 3508 dots with margins of 50.
            size.width = 21000;
            size.length = 29700;
            size.left = size.right = size.top = size.bottom = 423;
        }
        page.width = todots(size.width, page.dpi);
        page.height = todots(size.length, page.dpi);
        page.offsetx = todots(size.left, page.dpi);
        page.offsety = todots(size.top, page.dpi);
        return true;
    }

    bool print(const printjob& job, std::string& error) override {
        printpage page;
        if (!defaultpage(page, error)) return false;
        destptr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
        if (!dest) {
            error = "No printer is set up.";
            return false;
        }
        std::string document = postscriptpage(job, page);
        int id = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, job.name.c_str(), 0, nullptr);
        if (id <= 0) return failed(error);
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, id, job.name.c_str(), CUPS_FORMAT_POSTSCRIPT, 1) !=
            HTTP_STATUS_CONTINUE) {
            // The job already exists at this point, so it is cancelled rather than left in the
            // queue without a document.
            cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, id, 0);
            return failed(error);
        }
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.data(), document.size()) != HTTP_STATUS_CONTINUE) {
            // The open request is finished first, because the cancel goes over the same
            // connection.
            cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name);
            cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, id, 0);
            return failed(error);
        }
        // Status values up to this one are CUPS's successful ones; anything above is an error.
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) > IPP_STATUS_OK_CONFLICTING) return failed(error);
        return true;
    }

    // Returns false so that callers can pass it straight on, and makes sure error holds some text.
    static bool failed(std::string& error) {
        const char* why = cupsLastErrorString();
        error = why && *why ? why : "the printer refused the job";
        return false;
    }
};

cups_printer cupsprinter;
// Borrowed, so an installed backend must live as long as it is in use.
printer_backend* current = nullptr;

}  // namespace

std::string postscriptpage(const printjob& job, const printpage& page) {
    std::vector<uint8_t> rgb(size_t(job.width) * size_t(job.height) * 3);
    // The picture's bytes are blue, green, red; DeviceRGB wants red first.
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = job.pixels[i + 2];
        rgb[i + 1] = job.pixels[i + 1];
        rgb[i + 2] = job.pixels[i];
    }
    double pw = topoints(page.width, page.dpi), ph = topoints(page.height, page.dpi);
    double x = topoints(page.offsetx + job.x, page.dpi);
    double w = topoints(job.destwidth, page.dpi), h = topoints(job.destheight, page.dpi);
    // PostScript measures upwards from the bottom, the job downwards from the top. On a page of
    // 3508 dots at 300 dpi, an offset of 50 and a height of 300 give 841.92 - 12 - 72 = 757.92.
    double y = ph - topoints(page.offsety + job.y, page.dpi) - h;
    char head[1024];
    // The unit square is moved and scaled onto the target, and the negative height in ImageMatrix
    // puts the first row at the top. The filters undo the encoding in reverse: ASCII85 first, then
    // Flate.
    std::snprintf(head, sizeof head,
                  "%%!PS-Adobe-3.0\n%%%%Title: %s\n%%%%BoundingBox: 0 0 %d %d\n%%%%Pages: 1\n%%%%EndComments\n"
                  "%%%%BeginSetup\n<< /PageSize [%.2f %.2f] >> setpagedevice\n%%%%EndSetup\n"
                  "%%%%Page: 1 1\ngsave\n%.2f %.2f translate\n%.2f %.2f scale\n/DeviceRGB setcolorspace\n"
                  "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
                  "   /ImageMatrix [%d 0 0 %d 0 %d]\n"
                  "   /DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n",
                  job.name.c_str(), int(pw + 0.5), int(ph + 0.5), pw, ph, x, y, w, h, job.width, job.height,
                  job.width, -job.height, job.height);
    return head + ascii85(deflated(rgb)) + "grestore\nshowpage\n%%EOF\n";
}

bool recording_printer::defaultpage(printpage& p, std::string& error) {
    if (!present) {
        error = "No printer is set up.";
        return false;
    }
    p = page;
    return true;
}

bool recording_printer::print(const printjob& job, std::string& error) {
    if (!present || fail) {
        error = present ? "the recording printer fails" : "No printer is set up.";
        return false;
    }
    record r{job, std::vector<uint8_t>(job.pixels, job.pixels + size_t(job.width) * size_t(job.height) * 3)};
    // The record owns a copy of the pixels; the caller's pointer is cleared because it may not
    // outlive the call.
    r.job.pixels = nullptr;
    jobs.push_back(std::move(r));
    return true;
}

void set_printer(printer_backend* b) { current = b; }

printer_backend& printer() { return current ? *current : cupsprinter; }

}  // namespace plat
