// host/launcher/sp_main.h — the program's entry, kept in the host library so tests can run it in-process.
#pragma once

int SP_Main(int argc, char **argv);
