// With a 4-byte int, rowSize() is 8 under default alignment, 5 under pack(1).
struct Row {
  char tag;
  int value;
};

unsigned long rowSize() { return sizeof(Row); }
