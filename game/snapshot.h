// Snapshots for the scrapbook: a rectangle of a coming frame kept as a page.
#pragma once

// The competition skate's photo (kind "ska") and the costume's (kind "cos").
void snapshot_skate();
void snapshot_costume();
