// The game library is its module archives; this file only gives the link a source.
