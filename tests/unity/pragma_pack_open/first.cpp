/*
 * The pushed packing stays in force after Packed, whose int follows tag without padding.
 */
#pragma pack(push, 1)
struct Packed {
  char tag;
  int value;
};
