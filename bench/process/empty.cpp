// A program that does nothing: the cost of starting and ending a process, the same
// runtime linked the same way as the load and its competitor. Prints nothing.
//
//   process_empty [ARG ...]
int main() {
  return 0;
}
