// Stand-ins for the client shell's neighbours that this program does not have yet: the stock
// menu module (used only without the menu library) and the network client's packets. Each does
// nothing; the neighbour's own definition replaces it at link time.
#include "host/client/sp_uihost_hooks.h"

#define KV_STANDIN __attribute__((weak))

KV_STANDIN int CL_StockUIExists() { return 0; }
KV_STANDIN void CL_StockUIKeyEvent(int, int) {}
KV_STANDIN void CL_StockUIMouseEvent(int, int) {}
KV_STANDIN void CL_StockUISetActiveMenu(int) {}

KV_STANDIN int CL_PacketDue() { return 0; }
KV_STANDIN void CL_BuildAndSendPacket() {}
