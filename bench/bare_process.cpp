// A process that does nothing: what starting any program costs, beside which the host's start-up
// is measured.
int main() { return 0; }
