// Printing one picture on the default printer. The real backend is CUPS:
// the job is a one-page PostScript document with the picture stretched onto
// the given rectangle. Tests install a recording printer, or start a cupsd
// of their own (CUPS_SERVER) with a queue that writes to a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The default printer's page in dots: the whole sheet and the offset of the
// printable area from its top left corner.
struct printpage {
    int dpi = 300;
    int width = 0, height = 0;
    int offsetx = 0, offsety = 0;
};

struct printjob {
    std::string name;       // the job's and document's name
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;  // rows top-down, packed, bytes blue, green, red
    // Where the picture goes, in dots from the printable area's top left.
    int x = 0, y = 0, destwidth = 0, destheight = 0;
};

struct printer_backend {
    virtual ~printer_backend() = default;
    // The default printer's page; false when there is no printer (the
    // reason in error).
    virtual bool defaultpage(printpage& page, std::string& error) = 0;
    // Sends the job to the default printer; false with the reason.
    virtual bool print(const printjob& job, std::string& error) = 0;
};

// Keeps every job (with a copy of its pixels).
struct recording_printer final : printer_backend {
    bool present = true;
    bool fail = false;
    printpage page{300, 2480, 3508, 50, 50};
    struct record {
        printjob job;
        std::vector<uint8_t> pixels;
    };
    std::vector<record> jobs;
    bool defaultpage(printpage& p, std::string& error) override;
    bool print(const printjob& job, std::string& error) override;
};

// nullptr restores the CUPS backend.
void set_printer(printer_backend* b);
printer_backend& printer();

// The PostScript document the CUPS backend sends for a job on a page.
std::string postscriptpage(const printjob& job, const printpage& page);

}  // namespace plat
