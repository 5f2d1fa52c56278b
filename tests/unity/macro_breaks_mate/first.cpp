// Declares an enumerator None, which a macro of that name defined earlier would replace.
enum class Answer { None, Some };
