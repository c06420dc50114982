"""Drawing helpers of the sample data: backdrops, button slabs and their
labels, the skater figure, and the screens' scenes built from them."""
