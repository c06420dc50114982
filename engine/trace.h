// Diagnostic texts are passed here; the product prints nothing.
#pragma once

void debugtrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
