// Placeholder: the POSIX start-up is being written.
int main() { return 0; }
