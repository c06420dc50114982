// Linked with one layer's whole library and the layers below it, to show
// that the layer needs nothing from above.
int main() { return 0; }
