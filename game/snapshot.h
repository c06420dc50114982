// Snapshots for the scrapbook: a rectangle of a coming frame kept as a page.
#pragma once

// The competition skate's photo (kind "ska").
void snapshot_skate();
