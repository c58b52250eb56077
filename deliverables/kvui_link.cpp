// The menu library is its module archive; this file only gives the link a source.
