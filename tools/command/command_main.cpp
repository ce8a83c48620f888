// Placeholder: the command interpreter is being written.
int main() { return 0; }
